#pragma once
// Sound files: RIFF WAVE with 8- or 16-bit integer PCM, mono or stereo (stereo is mixed down), or
// mono 4-bit IMA ADPCM (a quarter of the bytes of 16-bit: the long music and wind beds).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace snow {

/// Decoded sound: mono samples -1..1 at `sampleRate`.
struct AudioPcm {
  /// Hz.
  int sampleRate = 0;
  std::vector<float> samples;
  /// s.
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0;
  }
};

/// Decodes a WAVE file held in memory; nullopt with `error` saying what is wrong.
std::optional<AudioPcm> decodeWav(const std::vector<std::uint8_t>& bytes, std::string& error);
/// Reads and decodes the file at `path`.
std::optional<AudioPcm> readWav(const std::filesystem::path& path, std::string& error);

}  // namespace snow
