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
  /// The graphics device: its name, maker and interface version ("OpenGL 4.5 (Core Profile)
  /// Mesa 22.3.6"), as the live context reports them; headless values without one.
  std::string gpu = "headless";
  std::string gpuVendor = "headless";
  std::string gpuVersion = "headless";
  int maxTextureSize = 4096;       ///< texels a side
  bool floatTextures = true;       ///< textures that hold floating-point texels
  bool floatRenderTargets = true;  ///< and that can be drawn into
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

/// Keys applyDeviceOverrides understands: cpu-mhz, cpu-count, screen-width, screen-height, gpu,
/// gpu-vendor, gpu-version, max-texture-size, float-textures and float-render-targets (0 or 1).
std::span<const std::string_view> deviceOverrideKeys();

/// Parses `KEY=VALUE,...` into `out` (keys are checked by applyDeviceOverrides); returns a
/// message naming the malformed item.
[[nodiscard]] std::optional<std::string> parseDeviceOverrides(std::string_view list, DeviceOverrides& out);

/// The environment variable that stands in for the machine's report, as `--device` takes it:
/// tests set it, so every run of the game sees one device whatever machine it runs on.
inline constexpr const char* kDeviceVariable = "SNOWHAUL_DEVICE";

/// kDeviceVariable's values over `info`, when it is set: all, or none and a message naming the
/// variable and the bad item.
[[nodiscard]] std::optional<std::string> applyDeviceEnvironment(DeviceInfo& info);

/// Applies all overrides or none: returns a message naming the bad key or value, and then
/// leaves `info` as it was.
[[nodiscard]] std::optional<std::string> applyDeviceOverrides(DeviceInfo& info, const DeviceOverrides& overrides);

}  // namespace snow
