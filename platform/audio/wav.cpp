/*
 * Decodes WAVE files into mono float samples, with a reason in `error` when a file is refused.
 * readWav loads the whole file and hands it to decodeWav, which checks the RIFF header, walks the
 * chunks in file order and returns at the first data chunk. The format chunk must therefore come
 * before the data, and a frame count matters only if it does too. Integer PCM is converted in
 * place there, while IMA ADPCM goes through decodeImaAdpcm, which relies on the block size having
 * been checked.
 */
#include "platform/audio/wav.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace snow {

namespace {

// Put together byte by byte, so neither the alignment of `p` nor the machine's byte order matters.
// The casts come first because a high top byte shifted by 24 would not fit a signed int.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A minute of sound at the highest rate taken: far more than any clip of the game needs.
constexpr std::size_t kMaxFrames = 60 * 96000;

constexpr int kPcm = 1, kImaAdpcm = 0x11;

// IMA ADPCM: each 4-bit code moves the prediction by a step that grows and shrinks with it.
constexpr int kStepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a code's low three bits, as the sign bit does not affect the step: codes 0 to 3
// shrink it, 4 to 7 grow it.
constexpr int kIndexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Mono IMA ADPCM blocks of `blockAlign` bytes: a 4-byte header (the first sample, the step
// index), then two codes a byte, low nibble first. The last block may be short.
std::vector<float> decodeImaAdpcm(const std::uint8_t* d, std::size_t size, std::size_t blockAlign) {
  std::vector<float> out;
  // `blockAlign` must be above 4, which decodeWav ensures; at 0 this would divide by zero.
  out.reserve((size / blockAlign + 1) * (blockAlign - 4) * 2 + 1);
  // Each block restarts from its own header, so errors do not carry over into the next. A tail too
  // short for a header is ignored.
  for (std::size_t at = 0; at + 4 <= size; at += blockAlign) {
    const std::size_t end = std::min(size, at + blockAlign);
    int predictor = static_cast<std::int16_t>(le16(d + at));
    // The header byte can hold up to 255, but the step table ends at 88.
    int index = std::min<int>(d[at + 2], 88);
    out.push_back(static_cast<float>(predictor) / 32768.0f);
    for (std::size_t i = at + 4; i < end; ++i) {
      for (int code : {d[i] & 0x0F, d[i] >> 4}) {
        const int step = kStepSizes[index];
        // Adds an eighth of the step plus the parts the code's bits select. At index 0 the step is
        // 7, so code 7 gives 0 + 7 + 3 + 1 = 11 and moves the index to 8, where the step is 16;
        // code 15 moves down by 11 instead.
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kIndexSteps[code & 7], 0, 88);
        out.push_back(static_cast<float>(predictor) / 32768.0f);
      }
    }
  }
  return out;
}

}  // namespace

std::optional<AudioPcm> decodeWav(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::size_t n = bytes.size();
  const std::uint8_t* b = bytes.data();
  // The length test comes first, so the comparisons stay inside the buffer and n - 8 below cannot
  // wrap around.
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
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::size_t blockAlign = 0, frameCount = 0;
  bool haveFormat = false, haveCount = false;
  std::size_t at = 12;
  while (at + 8 <= n) {
    const std::uint8_t* chunk = b + at;
    std::uint32_t size = le32(chunk + 4);
    std::size_t body = at + 8;
    // Compared with what is left rather than by adding to `body`, so a huge size cannot overflow
    // the sum.
    if (size > n - body) {
      error = "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" runs past the end of the file";
      return std::nullopt;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk too short";
        return std::nullopt;
      }
      format = le16(b + body);
      channels = le16(b + body + 2);
      // A rate too large for an int turns negative and fails the range checks below.
      rate = static_cast<int>(le32(b + body + 4));
      blockAlign = le16(b + body + 12);
      bits = le16(b + body + 14);
      if (format == kImaAdpcm) {
        if (channels != 1 || bits != 4 || blockAlign <= 4 || rate < 4000 || rate > 96000) {
          error = "IMA ADPCM of " + std::to_string(channels) + " channels, " + std::to_string(bits) + " bits, " +
                  std::to_string(blockAlign) + "-byte blocks at " + std::to_string(rate) +
                  " Hz: only mono, 4 bits, blocks over 4 bytes, 4000 to 96000 Hz";
          return std::nullopt;
        }
        haveFormat = true;
        // Moves on by itself, because the PCM checks below would refuse this format.
        at = body + size + (size & 1);
        continue;
      }
      if (format != kPcm) {
        error = "format " + std::to_string(format) + " is not integer PCM (1) or IMA ADPCM (17)";
        return std::nullopt;
      }
      if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 4000 || rate > 96000) {
        error = std::to_string(channels) + " channels of " + std::to_string(bits) + " bits at " + std::to_string(rate) +
                " Hz: only 1 or 2 channels of 8 or 16 bits at 4000 to 96000 Hz";
        return std::nullopt;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
      // A compressed file's count of frames: its last block may hold codes beyond it.
      frameCount = le32(b + body);
      haveCount = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "sound data before its format chunk";
        return std::nullopt;
      }
      if (format == kImaAdpcm) {
        // Estimated from the whole blocks before decoding, so an overlong sound is refused before
        // memory is reserved for it.
        if (size / blockAlign * (blockAlign - 4) * 2 > kMaxFrames) {
          error = "longer than a minute";
          return std::nullopt;
        }
        AudioPcm pcm;
        pcm.sampleRate = rate;
        pcm.samples = decodeImaAdpcm(b + body, size, blockAlign);
        // The count can only shorten the sound; a larger one adds nothing.
        if (haveCount && frameCount < pcm.samples.size()) pcm.samples.resize(frameCount);
        return pcm;
      }
      std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
      // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo make 250 frames of 4
      // bytes.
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
          // 8-bit samples are unsigned around 128, so 0 becomes -1 and 255 about 0.99; 16-bit ones
          // are signed.
          sum += bits == 8 ? (static_cast<float>(*s) - 128.0f) / 128.0f
                           : static_cast<float>(static_cast<std::int16_t>(le16(s))) / 32768.0f;
        }
        // Averaging the channels keeps the result within -1..1, where a sum could leave it.
        pcm.samples[i] = sum / static_cast<float>(channels);
      }
      return pcm;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  // Reached only when the walk met no data chunk; a data chunk of size 0 after a valid format has
  // already returned an empty sound.
  error = haveFormat ? "no sound data chunk" : "no format chunk";
  return std::nullopt;
}

std::optional<AudioPcm> readWav(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  // The extra parentheses make this a variable; without them it would declare a function.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decodeWav(bytes, error);
}

}  // namespace snow
