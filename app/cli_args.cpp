/*
 * Turns the words after the program name into one parsed command or one error. parseCommandLine
 * picks a parser by the first word; that parser has splitArgs sort the remaining words into
 * options and positionals, then converts and checks each value into its args struct. Helpers
 * return an optional message, where nullopt means success, and the parser wraps the first message
 * with fail, so parsing stops at the first problem. The split pieces are views into the caller's
 * words, while text kept in the args structs is copied into strings. A help request is looked for
 * before a command's options are parsed.
 */
#include "app/cli_args.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <regex>
#include <set>
#include <system_error>

#include "platform/in_quotes.h"
#include "platform/wall_clock.h"

namespace snow {
namespace {

constexpr std::string_view kProgram = "snowhaul";
// Used only in the "unknown command" messages. It is spelled out separately from the kCommands
// table in parseCommandLine and from kGeneralUsage, so a new command has to be added in all three.
constexpr std::string_view kCommandList = "play, run, shot, prefs, check-content, bench, help";

// Doubles as the error text when the program is started with no command at all.
constexpr std::string_view kGeneralUsage =
    "usage: snowhaul COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  play            play the game (in a window where a display exists)\n"
    "  run             run headless with a fixed frame time, driven by an input script\n"
    "  shot            run headless like run, then save what the screen shows as a PNG\n"
    "  prefs           list, read, set or delete the saved preferences\n"
    "  check-content   check the content pack and report every error\n"
    "  bench           run the benchmarks\n"
    "  help [COMMAND]  show this text, or one command's options\n"
    "\n"
    "\"snowhaul COMMAND --help\" shows a command's options.\n";

constexpr std::string_view kPlayUsage =
    "usage: snowhaul play [--data-dir DIR] [--window | --headless] [--stats] [--scene NAME] [--autopilot]\n"
    "\n"
    "Plays in a window when a display exists (DISPLAY or WAYLAND_DISPLAY), else headless.\n"
    "\n"
    "  --data-dir DIR   keep saved preferences in DIR instead of the player's data folder\n"
    "  --window         play in a window; fail when none can be opened\n"
    "  --headless       play without a window, taking script steps typed on standard input\n"
    "  --stats          print the window's frame times (median, p95, p99, max), the render scale in use\n"
    "                   and each pass's time at the end (each pass is drawn to the end before the next)\n"
    "  --scene NAME     start in that scene of the content pack (such as DriveTest)\n"
    "  --autopilot      the built-in driver plays the missions through the on-screen controls\n"
    "  --ads OUTCOME,...  how ads end: loads or fails-to-load, and rewards, closes-early or\n"
    "                   shows-nothing (default loads,rewards)\n";

constexpr std::string_view kRunUsage =
    "usage: snowhaul run [OPTIONS]\n"
    "\n"
    "Runs the game without a window. The same options and script give the same run.\n"
    "\n"
    "  --data-dir DIR          keep saved preferences in DIR\n"
    "  --device KEY=VALUE,...  override what the machine reports: cpu-mhz, cpu-count,\n"
    "                          screen-width, screen-height, max-texture-size (whole numbers\n"
    "                          >= 0), gpu, gpu-vendor, gpu-version (text), float-textures,\n"
    "                          float-render-targets (0 or 1)\n"
    "  --ads OUTCOME,...       how ads end: loads or fails-to-load, and rewards,\n"
    "                          closes-early or shows-nothing (default loads,rewards)\n"
    "  --now TIME              fix the local wall clock at start: YYYY-MM-DDTHH:MM:SS\n"
    "                          (local time) or @UNIXSECONDS\n"
    "  --frame-time S          seconds per frame, more than 0 and at most 1 (default 1/60)\n"
    "  --scene NAME            start in scene NAME instead of the first one\n"
    "  --frames N              stop after N frames\n"
    "  --seconds S             stop after S seconds of game time\n"
    "  --until-scene NAME      stop once scene NAME is loaded; fail after --timeout\n"
    "  --timeout S             game seconds allowed for --until-scene (default 60)\n"
    "  --script FILE           play the input script FILE\n"
    "  --seed N                seed of the random source (default 1)\n"
    "  --quiet                 do not echo the log\n"
    "  --autopilot             the built-in driver plays the missions through the on-screen\n"
    "                          controls (a script's \"autopilot on|off\" steps switch it too)\n"
    "\n"
    "--frames, --seconds and --until-scene exclude each other.\n";

// The size range quoted here is enforced by kMin and kMax in parseSize; change them together.
constexpr std::string_view kShotUsage =
    "usage: snowhaul shot --out FILE.png [--size WxH] [RUN OPTIONS]\n"
    "\n"
    "Runs the game headless like \"run\" and with every option of run (see \"snowhaul run\n"
    "--help\": --script, --frames, --seconds, --until-scene, --now...), drawing with an\n"
    "offscreen GL context, and saves the last frame as an RGB PNG.\n"
    "\n"
    "  --out FILE.png          where to save the picture (required)\n"
    "  --size WxH              picture and screen size in pixels, 16 to 8192 each\n"
    "                          (default 1280x720); sets the device's screen size\n";

constexpr std::string_view kPrefsUsage =
    "usage: snowhaul prefs [--data-dir DIR] ACTION\n"
    "\n"
    "actions:\n"
    "  list                              every saved key with its type and value\n"
    "  get KEY                           one key's value\n"
    "  set KEY int|float|string VALUE    save a value\n"
    "  delete KEY                        remove a key\n"
    "\n"
    "  --data-dir DIR   use the preferences saved in DIR\n"
    "Put \"--\" before a VALUE that starts with \"--\".\n";

constexpr std::string_view kCheckContentUsage =
    "usage: snowhaul check-content [DIR]\n"
    "\n"
    "Checks the content pack in DIR (default: the one next to the program) and reports\n"
    "every error with its file, object and field.\n";

constexpr std::string_view kBenchUsage =
    "usage: snowhaul bench [--filter REGEX]\n"
    "\n"
    "  --filter REGEX   run only the benchmarks whose name matches; a leading '-' excludes\n";

// Builds "snowhaul COMMAND: message", for example "snowhaul play: --scene needs a value"; an empty
// command gives "snowhaul: message". The command slot of the result still holds an empty
// HelpRequest, so a caller has to look at the error before acting on the command.
CliParse fail(std::string_view command, const std::string& message) {
  std::string text(kProgram);
  if (!command.empty()) {
    text += ' ';
    text += command;
  }
  text += ": ";
  text += message;
  return CliParse{HelpRequest{}, CliError{std::move(text), 2}};
}

// Each parser passes its own args struct, which converts to Command; the empty error slot is what
// marks the parse as good.
CliParse success(Command command) { return CliParse{std::move(command), std::nullopt}; }

// One option a command accepts. The name includes its leading dashes, because splitArgs compares
// it with the word as typed, up to any '='.
struct OptionSpec {
  std::string_view name;
  bool takesValue;
};

// One option as found on the command line. The value is empty for a flag and never empty for an
// option that takes a value, since splitArgs refuses that. Both views must not outlive their
// sources: the value points into the caller's arguments.
struct Option {
  std::string_view name;
  std::string_view value;
};

// Both lists keep command-line order, so the parsers handle options in the order they were typed.
struct SplitArgs {
  std::vector<Option> options;
  std::vector<std::string_view> positionals;
};

// Looks at raw words, before any splitting, so "run --bogus --help" still shows the help instead
// of complaining about --bogus. The price is that a plain value of "-h" or "--help" also counts as
// a help request unless "--" comes before it, as in "prefs set KEY string -- --help".
bool wantsHelp(std::span<const std::string_view> args) {
  for (const auto arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Words starting with "--" are options ("--name value" or "--name=value"); anything else,
// "-1" included, is positional. After "--" everything is positional.
std::optional<std::string> splitArgs(std::span<const std::string_view> args, std::span<const OptionSpec> defs,
                                     SplitArgs& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A single dash does not make an option, which lets "prefs set KEY int -5" work without a "--"
    // separator.
    if (optionsEnded || !arg.starts_with("--")) {
      out.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const auto equals = arg.find('=');
    // Without an '=' the search gives npos, and substr then takes the whole word.
    // "--scene=DriveTest" gives the name "--scene"; so does plain "--scene".
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* def = nullptr;
    for (const auto& candidate : defs) {
      if (candidate.name == name) def = &candidate;
    }
    if (def == nullptr) return "unknown option " + inQuotes(name);
    if (!def->takesValue) {
      // A flag with any '=' is refused, even "--quiet=", rather than having its value dropped.
      if (equals != std::string_view::npos) return std::string(name) + " takes no value";
      out.options.push_back({name, {}});
      continue;
    }
    // The value comes from after the first '=' or else from the next word. A next word starting
    // with "--" is not taken, so "--scene --quiet" reports that --scene needs a value instead of
    // naming a scene "--quiet". The "=" form has no such limit: "--scene=--x" gives the value
    // "--x".
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // Advancing i uses up the value word, so the loop does not see it again as a positional.
      value = args[++i];
    } else {
      return std::string(name) + " needs a value";
    }
    // Catches "--scene=" and an empty quoted word. The parsers rely on this: parseShot, for one,
    // reads an empty outFile as "--out was not given".
    if (value.empty()) return std::string(name) + " needs a value";
    out.options.push_back({name, value});
  }
  return std::nullopt;
}

// Repeating an option is nearly always a slip in a command line built by a script.
std::optional<std::string> checkRepeats(const SplitArgs& split, std::string_view repeatable = {}) {
  // The set holds the names seen so far, and insert reports false for one already there. An empty
  // `repeatable` exempts nothing, because accepted option names all start with "--".
  std::set<std::string_view> seen;
  for (const auto& option : split.options) {
    if (option.name == repeatable) continue;
    if (!seen.insert(option.name).second) return std::string(option.name) + " given twice";
  }
  return std::nullopt;
}

// For commands that take options only. Just the first stray word is named.
std::optional<std::string> noPositionals(const SplitArgs& split) {
  if (split.positionals.empty()) return std::nullopt;
  return "unexpected argument " + inQuotes(split.positionals.front());
}

// Returns the message to show, or nullopt on success. `out` is written only on success, so a
// failed parse leaves the caller's default in place. The option name is passed in just to start
// the message.
std::optional<std::string> wholeNumberAtLeastZero(std::string_view option, std::string_view text, int64_t& out) {
  const auto number = parseWholeNumber(text);
  if (!number) return std::string(option) + " needs a whole number, got " + inQuotes(text);
  if (*number < 0) return std::string(option) + " must not be negative, got " + inQuotes(text);
  out = *number;
  return std::nullopt;
}

// The counterpart of wholeNumberAtLeastZero for fractional values, with the same contract: `out`
// changes only when nullopt is returned.
std::optional<std::string> secondsAtLeastZero(std::string_view option, std::string_view text, double& out) {
  const auto number = parseDecimal(text);
  if (!number) return std::string(option) + " needs a number of seconds, got " + inQuotes(text);
  if (*number < 0) return std::string(option) + " must not be negative, got " + inQuotes(text);
  out = *number;
  return std::nullopt;
}

// Every option except the last two has its own branch ending in continue or return; what falls
// through can only be --window or --headless, since splitArgs has already refused unknown names. A
// new option in kSpecs therefore needs its own branch above that point, or it would be taken for
// --headless.
CliParse parsePlay(std::span<const std::string_view> args) {
  static constexpr std::array<OptionSpec, 7> kSpecs = {{{"--data-dir", true},
                                                        {"--ads", true},
                                                        {"--window", false},
                                                        {"--headless", false},
                                                        {"--stats", false},
                                                        {"--scene", true},
                                                        {"--autopilot", false}}};
  SplitArgs split;
  if (auto error = splitArgs(args, kSpecs, split)) return fail("play", *error);
  if (auto error = checkRepeats(split)) return fail("play", *error);
  if (auto error = noPositionals(split)) return fail("play", *error);
  PlayArgs play;
  for (const auto& option : split.options) {
    if (option.name == "--data-dir") {
      play.dataDir = std::string(option.value);
      continue;
    }
    if (option.name == "--stats") {
      play.stats = true;
      continue;
    }
    if (option.name == "--scene") {
      play.scene = std::string(option.value);
      continue;
    }
    if (option.name == "--autopilot") {
      play.autopilot = true;
      continue;
    }
    if (option.name == "--ads") {
      if (auto bad = applyAdOutcomes(play.adOutcomes, option.value)) return fail("play", "--ads: " + *bad);
      continue;
    }
    // checkRepeats has ruled out the same flag twice, so a mode that is already set means that
    // both flags were given, in either order.
    if (play.mode != PlayMode::Auto) return fail("play", "--window and --headless cannot be used together");
    play.mode = option.name == "--window" ? PlayMode::Window : PlayMode::Headless;
  }
  return success(play);
}

// "WxH", both whole numbers in range.
std::optional<std::string> parseSize(std::string_view text, int& width, int& height) {
  // Checked as 64-bit numbers before the casts below, so a huge width is refused and not cut down
  // to int. "1280x720" splits at index 4 into 1280 and 720; "1280" has no 'x', leaves both sides
  // empty and gets the format message, while "8x720" gets the range message.
  constexpr int64_t kMin = 16, kMax = 8192;
  const auto x = text.find('x');
  const auto w = x == std::string_view::npos ? std::nullopt : parseWholeNumber(text.substr(0, x));
  const auto h = x == std::string_view::npos ? std::nullopt : parseWholeNumber(text.substr(x + 1));
  if (!w || !h) return "--size needs WIDTHxHEIGHT in pixels such as 1280x720, got " + inQuotes(text);
  if (*w < kMin || *w > kMax || *h < kMin || *h > kMax) {
    return "--size needs a width and height of 16 to 8192 pixels, got " + inQuotes(text);
  }
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return std::nullopt;
}

// Shared by run and shot: parseShot copies this table and adds its own two options. An option
// added here also needs a branch in parseRunOptions, whose chain has no final else, so without one
// it would be accepted and then ignored.
constexpr std::array<OptionSpec, 14> kRunSpecs = {{
    {"--data-dir", true},
    {"--device", true},
    {"--ads", true},
    {"--now", true},
    {"--frame-time", true},
    {"--scene", true},
    {"--frames", true},
    {"--seconds", true},
    {"--until-scene", true},
    {"--timeout", true},
    {"--script", true},
    {"--seed", true},
    {"--quiet", false},
    {"--autopilot", false},
}};

// The options of `run`, which `shot` takes too; the message of the first bad one.
std::optional<std::string> parseRunOptions(const std::vector<Option>& options, RunArgs& run) {
  // Remembers which stop condition came first, so the message can name both. "--frames 10
  // --seconds 2" fails at --seconds with "--frames and --seconds cannot be used together".
  std::string_view limitOption;
  bool timeoutGiven = false;
  for (const auto& [name, value] : options) {
    if (name == "--frames" || name == "--seconds" || name == "--until-scene") {
      if (!limitOption.empty()) {
        return std::string(limitOption) + " and " + std::string(name) +
               " cannot be used together: give one of --frames, --seconds, --until-scene";
      }
      limitOption = name;
    }
    std::optional<std::string> error;
    if (name == "--data-dir") {
      run.dataDir = std::string(value);
    } else if (name == "--device") {
      // checkRepeats lets --device appear more than once, and each occurrence passes the same
      // run.deviceOverrides.
      if (auto bad = parseDeviceOverrides(value, run.deviceOverrides)) error = "--device " + *bad;
    } else if (name == "--ads") {
      if (auto bad = applyAdOutcomes(run.adOutcomes, value)) error = "--ads: " + *bad;
    } else if (name == "--now") {
      // An optional: empty after parseNowTime means the text was refused.
      run.nowUnixMicros = parseNowTime(value);
      if (!run.nowUnixMicros) {
        error = "--now needs YYYY-MM-DDTHH:MM:SS (local time) or @UNIXSECONDS between the years 1 and 9999, got " +
                inQuotes(value);
      }
    } else if (name == "--frame-time") {
      const auto seconds = parseDecimal(value);
      // Written as !(x > 0) and not x <= 0 so that a NaN, for which every comparison is false, is
      // refused too. The upper bound is inclusive: exactly 1 passes.
      if (!seconds || !(*seconds > 0.0) || *seconds > 1.0) {
        error = "--frame-time needs seconds more than 0 and at most 1, got " + inQuotes(value);
      } else {
        run.frameTime = *seconds;
      }
    } else if (name == "--scene") {
      run.scene = std::string(value);
    } else if (name == "--frames") {
      run.limit = RunLimit::Frames;
      error = wholeNumberAtLeastZero(name, value, run.frames);
    } else if (name == "--seconds") {
      run.limit = RunLimit::Seconds;
      error = secondsAtLeastZero(name, value, run.seconds);
    } else if (name == "--until-scene") {
      run.limit = RunLimit::UntilScene;
      run.untilScene = std::string(value);
    } else if (name == "--timeout") {
      timeoutGiven = true;
      const auto seconds = parseDecimal(value);
      if (!seconds || !(*seconds > 0.0)) {
        error = "--timeout needs a number of seconds more than 0, got " + inQuotes(value);
      } else {
        run.timeoutSeconds = *seconds;
      }
    } else if (name == "--script") {
      run.scriptFile = std::string(value);
    } else if (name == "--seed") {
      // Parsed straight into 64 unsigned bits, so seeds above the int64_t maximum work. from_chars
      // accepts no sign here, so "-1" fails, as does a number too big for 64 bits; the end check
      // refuses trailing text such as "12a".
      uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (ec != std::errc() || end != value.data() + value.size()) {
        error = "--seed needs a whole number >= 0, got " + inQuotes(value);
      } else {
        run.seed = seed;
      }
    } else if (name == "--quiet") {
      run.quiet = true;
    } else if (name == "--autopilot") {
      run.autopilot = true;
    }
    if (error) return error;
  }
  // Can be judged only after the loop, because --timeout may stand before or after --until-scene.
  if (timeoutGiven && run.limit != RunLimit::UntilScene) return "--timeout applies only with --until-scene";
  // Applies the overrides to a throwaway DeviceInfo, purely to surface their errors now, as a
  // command-line error, before any run begins.
  if (!run.deviceOverrides.empty()) {
    DeviceInfo scratch;
    if (auto error = applyDeviceOverrides(scratch, run.deviceOverrides)) return "--device: " + *error;
  }
  return std::nullopt;
}

// --device is the one option that may repeat. The order of the checks decides which message wins:
// a malformed option is reported before a repeat, a repeat before a stray word, and that before a
// bad value.
CliParse parseRun(std::span<const std::string_view> args) {
  constexpr std::string_view kCommand = "run";
  SplitArgs split;
  if (auto error = splitArgs(args, kRunSpecs, split)) return fail(kCommand, *error);
  if (auto error = checkRepeats(split, "--device")) return fail(kCommand, *error);
  if (auto error = noPositionals(split)) return fail(kCommand, *error);
  RunArgs run;
  if (auto error = parseRunOptions(split.options, run)) return fail(kCommand, *error);
  return success(run);
}

// Keeps --out and --size for itself and forwards the rest to parseRunOptions, so run's options
// behave the same in both commands. A bad --out or --size is therefore reported ahead of a bad run
// option, even one typed earlier.
CliParse parseShot(std::span<const std::string_view> args) {
  // Built once, on first use. The array size follows kRunSpecs, so options added to run reach shot
  // with no change here.
  static const auto kSpecs = [] {
    std::array<OptionSpec, kRunSpecs.size() + 2> all{};
    std::copy(kRunSpecs.begin(), kRunSpecs.end(), all.begin());
    all[kRunSpecs.size()] = {"--out", true};
    all[kRunSpecs.size() + 1] = {"--size", true};
    return all;
  }();
  constexpr std::string_view kCommand = "shot";
  SplitArgs split;
  if (auto error = splitArgs(args, kSpecs, split)) return fail(kCommand, *error);
  if (auto error = checkRepeats(split, "--device")) return fail(kCommand, *error);
  if (auto error = noPositionals(split)) return fail(kCommand, *error);

  ShotArgs shot;
  std::vector<Option> runOptions;
  for (const auto& option : split.options) {
    const auto& [name, value] = option;
    std::optional<std::string> error;
    if (name == "--out") {
      // Only the copy is lowered for the comparison, so "Shot.PNG" passes and the file name keeps
      // its case. The cast to unsigned char is needed because tolower is undefined for negative
      // char values, which bytes outside ASCII can be.
      std::string lower(value);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!lower.ends_with(".png")) error = "--out needs a file name ending in .png, got " + inQuotes(value);
      shot.outFile = std::string(value);
    } else if (name == "--size") {
      error = parseSize(value, shot.width, shot.height);
    } else {
      runOptions.push_back(option);
    }
    if (error) return fail(kCommand, *error);
  }
  if (auto error = parseRunOptions(runOptions, shot.run)) return fail(kCommand, *error);
  // Checked last, so that mistakes in the options that were given are reported first.
  if (shot.outFile.empty()) return fail(kCommand, "needs --out FILE.png");
  return success(shot);
}

// The action and its arguments are positionals, checked in steps: the action must be known, then
// the word count must match, and only then are the words read by index. noPositionals is not
// called here for that reason.
CliParse parsePrefs(std::span<const std::string_view> args) {
  static constexpr std::array<OptionSpec, 1> kSpecs = {{{"--data-dir", true}}};
  SplitArgs split;
  if (auto error = splitArgs(args, kSpecs, split)) return fail("prefs", *error);
  if (auto error = checkRepeats(split)) return fail("prefs", *error);
  PrefsArgs prefs;
  // --data-dir is the only spec and cannot repeat, so the loop runs at most once and needs no name
  // check.
  for (const auto& option : split.options) prefs.dataDir = std::string(option.value);

  const auto& words = split.positionals;
  if (words.empty()) {
    return fail("prefs", "needs an action: list, get KEY, set KEY int|float|string VALUE or delete KEY");
  }
  const std::string_view action = words[0];
  // `words` counts the action itself, so "set KEY int VALUE" is 4. `usage` is the text quoted when
  // the count is wrong.
  struct ActionSpec {
    std::string_view name;
    PrefsAction action;
    std::size_t words;
    std::string_view usage;
  };
  static constexpr std::array<ActionSpec, 4> kActions = {{
      {"list", PrefsAction::List, 1, "list"},
      {"get", PrefsAction::Get, 2, "get KEY"},
      {"set", PrefsAction::Set, 4, "set KEY int|float|string VALUE"},
      {"delete", PrefsAction::Delete, 2, "delete KEY"},
  }};
  const ActionSpec* def = nullptr;
  for (const auto& candidate : kActions) {
    if (candidate.name == action) def = &candidate;
  }
  if (def == nullptr) {
    return fail("prefs", "unknown action " + inQuotes(action) + " (list, get, set or delete)");
  }
  const std::string command = "prefs " + std::string(action);
  // An exact match is required, which keeps words[1] to words[3] below in bounds. "prefs set
  // volume int" has 3 words where 4 are needed and reports "got 2 arguments", the action not being
  // counted.
  if (words.size() != def->words) {
    return fail(command, "usage is \"prefs " + std::string(def->usage) + "\", got " + std::to_string(words.size() - 1) +
                             " argument" + (words.size() == 2 ? "" : "s"));
  }
  prefs.action = def->action;
  if (words.size() >= 2) {
    prefs.key = std::string(words[1]);
    // An empty quoted word counts as a positional, so it passes the word count and has to be
    // refused here. An empty VALUE is refused only for int and float; a string may be empty.
    if (prefs.key.empty()) return fail(command, "KEY must not be empty");
  }
  if (prefs.action == PrefsAction::Set) {
    const auto type = parsePrefType(words[2]);
    if (!type) return fail(command, "type must be int, float or string, got " + inQuotes(words[2]));
    if (auto error = parsePrefValue(*type, words[3], prefs.value)) return fail(command, *error);
  }
  return success(prefs);
}

// Passes an empty spec list, so any word starting with "--" ahead of a lone "--" is an unknown
// option and there are no repeats to check. With no folder given, check.dir keeps its default.
CliParse parseCheckContent(std::span<const std::string_view> args) {
  SplitArgs split;
  if (auto error = splitArgs(args, {}, split)) return fail("check-content", *error);
  if (split.positionals.size() > 1) {
    return fail("check-content", "takes at most one folder, got also " + inQuotes(split.positionals[1]));
  }
  CheckContentArgs check;
  if (!split.positionals.empty()) {
    if (split.positionals[0].empty()) return fail("check-content", "DIR must not be empty");
    check.dir = std::string(split.positionals[0]);
  }
  return success(check);
}

CliParse parseBench(std::span<const std::string_view> args) {
  static constexpr std::array<OptionSpec, 1> kSpecs = {{{"--filter", true}}};
  SplitArgs split;
  if (auto error = splitArgs(args, kSpecs, split)) return fail("bench", *error);
  if (auto error = checkRepeats(split)) return fail("bench", *error);
  if (auto error = noPositionals(split)) return fail("bench", *error);
  BenchArgs bench;
  for (const auto& option : split.options) {
    // The leading '-' means "exclude" and is not part of the pattern, so it is dropped for the
    // syntax check only; the filter stored below keeps it. "-Snow.*" is checked as "Snow.*".
    std::string_view pattern = option.value;
    if (pattern.starts_with('-')) pattern.remove_prefix(1);
    // The benchmark library matches names with extended POSIX syntax; check it here so a
    // typo is reported before minutes of setup.
    try {
      // Constructed only for the exception it throws on bad syntax; the compiled object is not
      // used.
      const std::regex check(pattern.begin(), pattern.end(), std::regex::extended);
    } catch (const std::regex_error& error) {
      return fail("bench",
                  "--filter is not a valid regular expression: " + inQuotes(option.value) + " (" + error.what() + ")");
    }
    bench.filter = std::string(option.value);
  }
  return success(bench);
}

// The month must be 1 to 12, since it indexes the table; parseNowTime checks that first. February
// has 29 days in 2024 and 2000, but 28 in 1900, which divides by 100 and not by 400.
int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Reads exactly `count` digits and refuses signs and spaces, which a general number parser might
// let through. It does no bounds check: the caller must know that pos + count is within the text.
// The result is never negative.
std::optional<int> digitsAt(std::string_view text, std::size_t pos, std::size_t count) {
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// The inverse of prefTypeName; the names are case-sensitive.
std::optional<PrefType> parsePrefType(std::string_view text) {
  if (text == "int") return PrefType::Int;
  if (text == "float") return PrefType::Float;
  if (text == "string") return PrefType::String;
  return std::nullopt;
}

std::string_view prefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  // Reached only if the value is none of the named enumerators.
  return "?";
}

// Works on a local value and moves it to `out` only at the end, so a failure leaves `out`
// untouched. The text is kept exactly as typed beside the parsed number, and for a string it is
// the whole result.
std::optional<std::string> parsePrefValue(PrefType type, std::string_view text, PrefValue& out) {
  PrefValue value;
  value.type = type;
  value.text = std::string(text);
  const char* const first = text.data();
  const char* const last = text.data() + text.size();
  if (type == PrefType::Int) {
    const auto [end, ec] = std::from_chars(first, last, value.intValue);
    // Tested before the general check so that an overflow gets its own message: "99999999999" is a
    // whole number, just too big. "12x" parses as 12 but stops before the end, and falls to the
    // message below.
    if (ec == std::errc::result_out_of_range) {
      return "int value does not fit in 32 bits, got " + inQuotes(text);
    }
    if (text.empty() || ec != std::errc() || end != last) {
      return "int value needs a whole number, got " + inQuotes(text);
    }
  } else if (type == PrefType::Float) {
    const auto [end, ec] = std::from_chars(first, last, value.floatValue);
    // from_chars reads "inf" and "nan" as valid floats, hence the isfinite test.
    if (text.empty() || ec != std::errc() || end != last || !std::isfinite(value.floatValue)) {
      return "float value needs a finite number, got " + inQuotes(text);
    }
  }
  out = std::move(value);
  return std::nullopt;
}

// Returns microseconds since the Unix epoch, or nullopt for anything malformed or out of range.
// "@1700000000" gives 1700000000000000. The date form is read in the machine's local time zone, so
// the same text can give different results on different machines.
std::optional<int64_t> parseNowTime(std::string_view text) {
  constexpr int64_t kMicrosPerSecond = 1000000;
  if (text.starts_with('@')) {
    const auto seconds = parseWholeNumber(text.substr(1));
    // The largest number of seconds whose product with 1000000 still fits in int64_t,
    // 9223372036854. The test has to come before the multiplications below, since signed overflow
    // is undefined.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kMicrosPerSecond;
    if (!seconds || *seconds > kLimit || *seconds < -kLimit) return std::nullopt;
    if (!WallClock::canHold(*seconds * kMicrosPerSecond)) return std::nullopt;
    return *seconds * kMicrosPerSecond;
  }
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  // The length test above guarantees 19 characters, which makes these fixed positions valid for
  // digitsAt.
  const auto year = digitsAt(text, 0, 4);
  const auto month = digitsAt(text, 5, 2);
  const auto day = digitsAt(text, 8, 2);
  const auto hour = digitsAt(text, 11, 2);
  const auto minute = digitsAt(text, 14, 2);
  const auto second = digitsAt(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // mktime would quietly carry 2024-02-30 into March: refuse it instead.
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so 2024-02-29 becomes 124, 1 and 29.
  local.tm_year = *year - 1900;
  local.tm_mon = *month - 1;
  local.tm_mday = *day;
  local.tm_hour = *hour;
  local.tm_min = *minute;
  local.tm_sec = *second;
  local.tm_isdst = -1;  // let the zone's rules say whether daylight saving applies
  local.tm_wday = -1;   // mktime sets it on success: -1 is also a valid time (1969-12-31)
  const std::time_t when = std::mktime(&local);
  // With years limited to 9999, the seconds stay near 253402300799 at most, so the multiplication
  // cannot overflow.
  if (local.tm_wday == -1 || !WallClock::canHold(static_cast<int64_t>(when) * kMicrosPerSecond)) return std::nullopt;
  return static_cast<int64_t>(when) * kMicrosPerSecond;
}

// An empty result means the command is unknown, and "help COMMAND" depends on that. An empty
// command gives the general text.
std::string usageText(std::string_view command) {
  if (command.empty()) return std::string(kGeneralUsage);
  if (command == "play") return std::string(kPlayUsage);
  if (command == "run") return std::string(kRunUsage);
  if (command == "shot") return std::string(kShotUsage);
  if (command == "prefs") return std::string(kPrefsUsage);
  if (command == "check-content") return std::string(kCheckContentUsage);
  if (command == "bench") return std::string(kBenchUsage);
  if (command == "help") return std::string(kGeneralUsage);
  return {};
}

// Expects the words without the program name. An empty list is an error carrying the usage text,
// whereas asking for help is a success carrying it.
CliParse parseCommandLine(std::span<const std::string_view> args) {
  if (args.empty()) {
    return CliParse{HelpRequest{}, CliError{std::string(kGeneralUsage), 2}};
  }
  const std::string_view command = args[0];
  const auto rest = args.subspan(1);
  if (command == "--help" || command == "-h") return success(HelpRequest{usageText()});
  if (command == "help") {
    if (rest.empty()) return success(HelpRequest{usageText()});
    if (rest.size() > 1) return fail("help", "takes at most one command, got also " + inQuotes(rest[1]));
    const std::string text = usageText(rest[0]);
    if (text.empty()) {
      return fail("help", "unknown command " + inQuotes(rest[0]) + " (commands: " + std::string(kCommandList) + ")");
    }
    return success(HelpRequest{text});
  }
  using Parser = CliParse (*)(std::span<const std::string_view>);
  struct Entry {
    std::string_view name;
    Parser parse;
  };
  // Each name here also needs a case in usageText; without one, "COMMAND --help" would succeed
  // with empty text.
  static constexpr std::array<Entry, 6> kCommands = {{
      {"play", parsePlay},
      {"run", parseRun},
      {"shot", parseShot},
      {"prefs", parsePrefs},
      {"check-content", parseCheckContent},
      {"bench", parseBench},
  }};
  for (const auto& entry : kCommands) {
    if (entry.name != command) continue;
    if (wantsHelp(rest)) return success(HelpRequest{usageText(command)});
    return entry.parse(rest);
  }
  // Affects the wording only: "--window" typed where a command belongs is called an unknown
  // option, and "paly" an unknown command.
  const bool looksLikeOption = command.starts_with('-');
  return fail({}, std::string(looksLikeOption ? "unknown option " : "unknown command ") + inQuotes(command) +
                      " (commands: " + std::string(kCommandList) + ")");
}

// Starts at 1 to skip the program name; an argc of 0 or 1 gives an empty list. The views point
// into argv, and the vector holding them lasts until the other overload returns.
CliParse parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return parseCommandLine(std::span<const std::string_view>(words));
}

}  // namespace snow
