#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ads/ad_outcomes.h"
#include "platform/device_info.h"
#include "platform/script_steps.h"  // parseWholeNumber, parseDecimal

namespace snow {

/// The three kinds of value the saved preferences hold.
enum class PrefType { Int, Float, String };
/// "int", "float" or "string".
std::optional<PrefType> parsePrefType(std::string_view text);
std::string_view prefTypeName(PrefType type);

/// A typed preference value, as given to `prefs set` or the script's `set-pref`.
struct PrefValue {
  PrefType type = PrefType::String;
  std::string text;      ///< the value as written
  int intValue = 0;      ///< when type is Int
  float floatValue = 0;  ///< when type is Float
};
/// Checks `text` against `type` (ints fit in 32 bits, floats are finite); on failure returns
/// a message such as `int value needs a whole number, got "12x"`.
[[nodiscard]] std::optional<std::string> parsePrefValue(PrefType type, std::string_view text, PrefValue& out);

/// Parses `--now`: "YYYY-MM-DDTHH:MM:SS" in the local time zone, or "@UNIXSECONDS".
/// Returns microseconds since the Unix epoch.
std::optional<int64_t> parseNowTime(std::string_view text);

/// `snowhaul --help`, `snowhaul help [COMMAND]` and `COMMAND --help`: print text, exit 0.
struct HelpRequest {
  std::string text;
};

/// Where `play` shows the game.
enum class PlayMode {
  Auto,      ///< in a window when a display exists, else headless
  Window,    ///< --window: in a window, or fail
  Headless,  ///< --headless: never a window
};

/// `snowhaul play`
struct PlayArgs {
  std::optional<std::string> dataDir;  ///< absent: the player's data folder
  PlayMode mode = PlayMode::Auto;
  /// Prints the window's frame times when the game ends.
  bool stats = false;
  /// Starts in this scene of the pack instead of the start-up scene (measuring a scene).
  std::optional<std::string> scene;
  /// The built-in driver plays from the start (a demo).
  bool autopilot = false;
  /// --ads: how the ad service's loads and showings end.
  AdOutcomes adOutcomes;
};

/// What ends a headless run.
enum class RunLimit {
  None,        ///< the script's end, or the runner's own choice without a script
  Frames,      ///< --frames
  Seconds,     ///< --seconds, game time
  UntilScene,  ///< --until-scene, bounded by --timeout
};

/// `snowhaul run`
struct RunArgs {
  std::optional<std::string> dataDir;
  DeviceOverrides deviceOverrides;       ///< checked already; apply after readDeviceInfo()
  AdOutcomes adOutcomes;                 ///< --ads: how the ad service's loads and showings end
  std::optional<int64_t> nowUnixMicros;  ///< fixed wall clock at start; absent: real time
  double frameTime = 1.0 / 60.0;         ///< seconds per frame, in (0, 1]
  std::optional<std::string> scene;      ///< first scene; absent: the build order's first
  RunLimit limit = RunLimit::None;
  int64_t frames = 0;          ///< when limit is Frames, >= 0
  double seconds = 0;          ///< when limit is Seconds, game time, >= 0
  std::string untilScene;      ///< when limit is UntilScene
  double timeoutSeconds = 60;  ///< game time allowed to reach untilScene, > 0
  std::optional<std::string> scriptFile;
  uint64_t seed = 1;
  bool quiet = false;
  /// The built-in driver plays, through the on-screen controls.
  bool autopilot = false;
};

/// `snowhaul shot`: a headless run, like `run` and with its options, that ends by saving
/// what the screen shows.
struct ShotArgs {
  RunArgs run;
  std::string outFile;  ///< the PNG to write; ends in ".png"
  int width = 1280;     ///< --size WxH, pixels, 16..8192
  int height = 720;
};

enum class PrefsAction { List, Get, Set, Delete };

/// `snowhaul prefs`
struct PrefsArgs {
  std::optional<std::string> dataDir;
  PrefsAction action = PrefsAction::List;
  std::string key;  ///< for get, set and delete
  PrefValue value;  ///< for set
};

/// `snowhaul check-content`
struct CheckContentArgs {
  std::optional<std::string> dir;  ///< absent: the caller uses the content next to the program
};

/// `snowhaul bench`
struct BenchArgs {
  std::optional<std::string> filter;  ///< benchmark name regex; a leading '-' excludes
};

using Command = std::variant<HelpRequest, PlayArgs, RunArgs, PrefsArgs, CheckContentArgs, BenchArgs, ShotArgs>;

/// A message for stderr (one line, except the usage shown when no command is given).
struct CliError {
  std::string message;
  int exitCode = 2;
};

/// The outcome of parsing: a command, or an error to print before exiting with its code.
struct CliParse {
  Command command;
  std::optional<CliError> error;
  bool ok() const { return !error.has_value(); }
};

/// Parses the words after the program name. Never prints and never exits.
[[nodiscard]] CliParse parseCommandLine(std::span<const std::string_view> args);
/// Same, from main()'s arguments; argv[0] is skipped.
[[nodiscard]] CliParse parseCommandLine(int argc, const char* const* argv);

/// The general usage text, or one command's ("run", "prefs"...); empty for an unknown one.
std::string usageText(std::string_view command = {});

}  // namespace snow
