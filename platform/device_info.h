#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace snow {

/// What the machine reports about itself; the game picks quality levels from it.
struct DeviceInfo {
  int cpuMhz = 0;           ///< nominal processor frequency, MHz; 0 when unknown
  int cpuCount = 0;         ///< logical processors; 0 when unknown
  int screenWidth = 1920;   ///< pixels; headless default, the window front end overwrites it
  int screenHeight = 1080;  ///< pixels
  std::string gpu = "headless";
};

/// Where readDeviceInfo looks; tests point these at their own files.
struct DeviceFiles {
  std::string cpuMaxFreq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";  ///< kHz
  std::string cpuInfo = "/proc/cpuinfo";
  std::string cpuOnline = "/sys/devices/system/cpu/online";  ///< ranges such as "0-3,6"
};

/// Reads the processor's nominal frequency (max frequency file, else the first "cpu MHz"
/// in the cpu info file, rounded, else 0) and count (the online list, else the cpu info file's
/// "processor" lines, else 0); screen and gpu keep headless values.
DeviceInfo readDeviceInfo(const DeviceFiles& files = {});

/// Whether a desktop display is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
bool displayAvailable();

/// Key and value pairs as given by `--device KEY=VALUE,...`, in order; a later key wins.
using DeviceOverrides = std::vector<std::pair<std::string, std::string>>;

/// Keys applyDeviceOverrides understands: cpu-mhz, cpu-count, screen-width, screen-height, gpu.
std::span<const std::string_view> deviceOverrideKeys();

/// Parses `KEY=VALUE,...` into `out` (keys are checked by applyDeviceOverrides); returns a
/// message naming the malformed item.
[[nodiscard]] std::optional<std::string> parseDeviceOverrides(std::string_view list, DeviceOverrides& out);

/// Applies all overrides or none: returns a message naming the bad key or value, and then
/// leaves `info` as it was.
[[nodiscard]] std::optional<std::string> applyDeviceOverrides(DeviceInfo& info, const DeviceOverrides& overrides);

}  // namespace snow
