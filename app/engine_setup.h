#pragma once
// The start-up that `run` and `shot` share: a deterministic engine with the game's classes,
// the machine's report with the command line's overrides, started in the first scene.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/cli_args.h"
#include "platform/device_info.h"
#include "platform/engine.h"

namespace snow {

/// How a headless run starts.
struct HeadlessStart {
  std::optional<std::string> dataDir;
  DeviceOverrides deviceOverrides;
  AdOutcomes adOutcomes;
  std::optional<int64_t> nowUnixMicros;  ///< fixed wall clock; absent: real time
  std::optional<std::string> scene;      ///< absent: the start scene
  std::uint32_t seed = 1;
  bool quiet = false;
  /// The built-in driver plays from the first frame.
  bool autopilot = false;
  /// Pixels; when set, the device's screen size (a screenshot's size wins over overrides).
  std::optional<int> screenWidth, screenHeight;
};

/// A started engine, or the message and exit code to fail with.
struct StartedEngine {
  std::unique_ptr<Engine> engine;
  std::string error;  ///< one line for stderr, without the program's name
  int exitCode = 0;
};

/// What the machine reports, under kDeviceVariable's values when it is set; on a malformed
/// value, a message naming the variable and the item.
[[nodiscard]] std::optional<std::string> readHostDevice(DeviceInfo& out);

/// How the run's options say to start.
HeadlessStart headlessStart(const RunArgs& run);

/// Builds the game's engine and starts it as `start` says.
StartedEngine startHeadlessEngine(const HeadlessStart& start);

/// Closes `engine` (its last saved values commit) and gives the command's exit code: `code`, or
/// 1 in place of success when progress could not be saved (said on stderr, with why).
int closeEngine(Engine& engine, const char* command, int code);

}  // namespace snow
