#include "platform/audio/wav.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace snow {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A minute of sound at the highest rate taken: far more than any clip of the game needs.
constexpr std::size_t kMaxFrames = 60 * 96000;

}  // namespace

std::optional<AudioPcm> decodeWav(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::size_t n = bytes.size();
  const std::uint8_t* b = bytes.data();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a WAVE file (no RIFF/WAVE header)";
    return std::nullopt;
  }
  // The RIFF size counts every byte after it: one that says less or more is a broken writer, and
  // its chunk sizes cannot be trusted either.
  const std::size_t riff = le32(b + 4);
  if (riff > n - 8) {
    error = "the RIFF chunk runs past the end of the file (its header says " + std::to_string(riff) +
            " bytes follow it, the file holds " + std::to_string(n - 8) + ")";
    return std::nullopt;
  }
  if (riff < n - 8) {
    error = "the RIFF header says " + std::to_string(riff) + " bytes follow it, but " + std::to_string(n - 8) + " do";
    return std::nullopt;
  }
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= n) {
    const std::uint8_t* chunk = b + at;
    std::uint32_t size = le32(chunk + 4);
    std::size_t body = at + 8;
    if (size > n - body) {
      error = "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" runs past the end of the file";
      return std::nullopt;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk too short";
        return std::nullopt;
      }
      int format = le16(b + body);
      channels = le16(b + body + 2);
      rate = static_cast<int>(le32(b + body + 4));
      bits = le16(b + body + 14);
      if (format != 1) {
        error = "format " + std::to_string(format) + " is not integer PCM (1)";
        return std::nullopt;
      }
      if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 4000 || rate > 96000) {
        error = std::to_string(channels) + " channels of " + std::to_string(bits) + " bits at " + std::to_string(rate) +
                " Hz: only 1 or 2 channels of 8 or 16 bits at 4000 to 96000 Hz";
        return std::nullopt;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "sound data before its format chunk";
        return std::nullopt;
      }
      std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
      std::size_t frames = size / frameBytes;
      if (frames > kMaxFrames) {
        error = "longer than a minute";
        return std::nullopt;
      }
      AudioPcm pcm;
      pcm.sampleRate = rate;
      pcm.samples.resize(frames);
      const std::uint8_t* d = b + body;
      for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
          const std::uint8_t* s = d + i * frameBytes + static_cast<std::size_t>(c) * (bits / 8);
          sum += bits == 8 ? (static_cast<float>(*s) - 128.0f) / 128.0f
                           : static_cast<float>(static_cast<std::int16_t>(le16(s))) / 32768.0f;
        }
        pcm.samples[i] = sum / static_cast<float>(channels);
      }
      return pcm;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  error = haveFormat ? "no sound data chunk" : "no format chunk";
  return std::nullopt;
}

std::optional<AudioPcm> readWav(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decodeWav(bytes, error);
}

}  // namespace snow
