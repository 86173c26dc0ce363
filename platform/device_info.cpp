/*
 * Fills a DeviceInfo from the machine's processor files and lets KEY=VALUE text replace parts of
 * it. The frequency and online-list parsers give nullopt for text they cannot use, which sends
 * readDeviceInfo on to its second source. Overrides pass through two stages: parseDeviceOverrides
 * checks only the shape of the text, then applyDeviceOverrides checks keys and values.
 * applyDeviceEnvironment runs both stages on the text of one environment variable.
 */
#include "platform/device_info.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace snow {
namespace {

// The names deviceOverrideKeys gives out and the unknown-key message lists. applyDeviceOverrides
// matches keys with comparisons of its own, so a new key has to be added in both places.
constexpr std::array<std::string_view, 10> kOverrideKeys = {
    "cpu-mhz",    "cpu-count",   "screen-width",     "screen-height",  "gpu",
    "gpu-vendor", "gpu-version", "max-texture-size", "float-textures", "float-render-targets"};

std::optional<std::string> readWholeFile(const std::string& path) {
  // /proc and /sys files report size 0, so read through the stream rather than by size.
  std::ifstream in(path);
  // A file that cannot be opened gives nullopt, while an empty one gives an empty string, which
  // the parsers then judge.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Without this, text of nothing but blanks would call substr with npos as its start, which
  // throws.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<int> mhzFromMaxFreq(std::string_view text) {
  text = trim(text);
  long long kHz = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kHz);
  // The number must fill the whole trimmed text, so "2400000 kHz" is refused rather than read in
  // part.
  if (ec != std::errc() || end != text.data() + text.size() || kHz <= 0) return std::nullopt;
  // Adding 500 before dividing rounds to the nearest MHz: 2399999 kHz gives 2400499 / 1000 = 2400.
  const long long mhz = (kHz + 500) / 1000;
  if (mhz > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(mhz);
}

// The first line that starts with "cpu MHz" decides: if its value is malformed the result is
// nullopt, and later processors' lines are not tried. A value of 2399.998 gives 2400.
std::optional<int> mhzFromCpuInfo(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    // A last line without a newline ends at the end of the text; `pos` then lands one past it and
    // the loop stops.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.starts_with("cpu MHz")) continue;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view number = trim(line.substr(colon + 1));
    double mhz = 0;
    const auto [numberEnd, ec] = std::from_chars(number.data(), number.data() + number.size(), mhz);
    // Written as !(mhz > 0) so that a NaN, which from_chars can read from "nan", is refused too.
    // The upper limit also stops infinity before lround.
    if (ec != std::errc() || numberEnd != number.data() + number.size() || !(mhz > 0) ||
        mhz > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(std::lround(mhz));
  }
  return std::nullopt;
}

// Shared by the online list and the numeric overrides. The digits must fill the text: from_chars
// skips no blanks and takes no plus sign, but it does take a minus, hence the check for negative
// values.
std::optional<int> parseCount(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// "0-3,6,8-9" counts 7; nullopt when malformed.
std::optional<int> countFromOnlineList(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  long long count = 0;
  std::size_t pos = 0;
  // The test is <= so that a trailing comma is noticed: for "0-3," `pos` becomes 4, the text's
  // size, and the empty item read there is refused by parseCount.
  while (pos <= text.size()) {
    auto comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = text.substr(pos, comma - pos);
    const auto dash = item.find('-');
    const auto first = parseCount(item.substr(0, dash));
    // An item without a dash is a range of one, its first number serving as its last.
    const auto last = dash == std::string_view::npos ? first : parseCount(item.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    // For "0-3,6,8-9" this adds 4, 1 and 2.
    count += *last - *first + 1;
    if (count > std::numeric_limits<int>::max()) return std::nullopt;
    pos = comma + 1;
  }
  return static_cast<int>(count);
}

// Gives 0 when no line matches, the same value DeviceInfo uses for an unknown count.
int countProcessorLines(std::string_view text) {
  int count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (line.starts_with("processor") && line.find(':') != std::string_view::npos) ++count;
    pos = end + 1;
  }
  return count;
}

}  // namespace

DeviceInfo readDeviceInfo(const DeviceFiles& files) {
  DeviceInfo info;
  std::optional<int> mhz;
  if (const auto text = readWholeFile(files.cpuMaxFreq)) mhz = mhzFromMaxFreq(*text);
  // Reached when the frequency file is missing and also when its text does not parse.
  if (!mhz) {
    if (const auto text = readWholeFile(files.cpuInfo)) mhz = mhzFromCpuInfo(*text);
  }
  info.cpuMhz = mhz.value_or(0);
  std::optional<int> count;
  if (const auto text = readWholeFile(files.cpuOnline)) count = countFromOnlineList(*text);
  if (!count) {
    if (const auto text = readWholeFile(files.cpuInfo)) count = countProcessorLines(*text);
  }
  info.cpuCount = count.value_or(0);
  return info;
}

std::span<const std::string_view> deviceOverrideKeys() { return kOverrideKeys; }

// Items are appended to `out` as they are read, so after an error it still holds those before the
// malformed one. An empty list or a trailing comma leaves an empty item, which counts as
// malformed.
std::optional<std::string> parseDeviceOverrides(std::string_view list, DeviceOverrides& out) {
  std::size_t pos = 0;
  while (true) {
    const auto comma = list.find(',', pos);
    const std::string_view item =
        list.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    const auto equals = item.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      return "needs KEY=VALUE items separated by commas, got \"" + std::string(item) + "\"";
    }
    // Splits at the first '=', so "gpu=a=b" sets gpu to "a=b" and "gpu=" sets it to nothing. A
    // value cannot hold a comma.
    out.emplace_back(std::string(item.substr(0, equals)), std::string(item.substr(equals + 1)));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return std::nullopt;
}

std::optional<std::string> applyDeviceOverrides(DeviceInfo& info, const DeviceOverrides& overrides) {
  // Changes are made to a copy and moved back only after the last pair, so an early return leaves
  // no trace in `info`.
  DeviceInfo changed = info;
  for (const auto& [key, value] : overrides) {
    std::string* text = key == "gpu"           ? &changed.gpu
                        : key == "gpu-vendor"  ? &changed.gpuVendor
                        : key == "gpu-version" ? &changed.gpuVersion
                                               : nullptr;
    if (text) {
      *text = value;
      continue;
    }
    bool* flag = key == "float-textures"         ? &changed.floatTextures
                 : key == "float-render-targets" ? &changed.floatRenderTargets
                                                 : nullptr;
    if (flag) {
      if (value != "0" && value != "1") return "device key " + key + " needs 0 or 1, got \"" + value + "\"";
      *flag = value == "1";
      continue;
    }
    int* field = key == "cpu-mhz"            ? &changed.cpuMhz
                 : key == "cpu-count"        ? &changed.cpuCount
                 : key == "screen-width"     ? &changed.screenWidth
                 : key == "screen-height"    ? &changed.screenHeight
                 : key == "max-texture-size" ? &changed.maxTextureSize
                                             : nullptr;
    // The key belongs to none of the three groups: text, flag or number.
    if (field == nullptr) {
      std::string known;
      for (const auto name : kOverrideKeys) {
        if (!known.empty()) known += ", ";
        known += name;
      }
      return "unknown device key \"" + key + "\" (known: " + known + ")";
    }
    const auto number = parseCount(value);
    if (!number) {
      return "device key " + key + " needs a non-negative whole number, got \"" + value + "\"";
    }
    *field = *number;
  }
  info = std::move(changed);
  return std::nullopt;
}

std::optional<std::string> applyDeviceEnvironment(DeviceInfo& info) {
  const char* given = std::getenv(kDeviceVariable);
  // A variable set to nothing counts as not set; the parser would refuse it as an empty item.
  if (!given || !*given) return std::nullopt;
  DeviceOverrides overrides;
  auto error = parseDeviceOverrides(given, overrides);
  // Runs only after a clean parse, so a partly filled list is not applied.
  if (!error) error = applyDeviceOverrides(info, overrides);
  if (error) return std::string(kDeviceVariable) + ": " + *error;
  return std::nullopt;
}

bool displayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty does not count as a display.
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace snow
