#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_args.h"

namespace snow {

/// One kind of input script step; the comment shows how it is written.
enum class StepKind {
  Frames,          ///< frames N
  Seconds,         ///< seconds S
  UntilScene,      ///< until-scene NAME [TIMEOUT_S]
  Tap,             ///< tap PATH
  Press,           ///< press PATH
  Release,         ///< release PATH
  Drag,            ///< drag PATH DX DY [S]
  Key,             ///< key NAME
  Call,            ///< call PATH COMPONENT OPERATION [ARG...]
  SetPref,         ///< set-pref KEY int|float|string VALUE
  ExpectPref,      ///< expect-pref KEY VALUE
  ExpectAbsent,    ///< expect-absent KEY
  ExpectScene,     ///< expect-scene NAME
  ExpectActive,    ///< expect-active PATH
  ExpectInactive,  ///< expect-inactive PATH
  ExpectText,      ///< expect-text PATH TEXT
  ExpectLog,       ///< expect-log TEXT
  Expect,          ///< expect PATH COMPONENT FIELD OP VALUE
  Print,           ///< print PATH COMPONENT FIELD
};

/// The word that starts a step of this kind in a script ("until-scene").
std::string_view stepName(StepKind kind);

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
/// One of = != < <= > >=.
std::optional<CompareOp> parseCompareOp(std::string_view text);
std::string_view compareOpText(CompareOp op);

constexpr double kDefaultUntilSceneTimeout = 60.0;  ///< seconds of game time
constexpr double kDefaultDragSeconds = 0.3;

/// One checked step. `args` holds every argument after the step's word, unquoted; the other
/// fields hold what was parsed out of them for the steps that have it.
struct ScriptStep {
  int line = 0;  ///< 1-based line in the script file
  StepKind kind = StepKind::Frames;
  std::vector<std::string> args;
  std::string path;                    ///< object path, for steps whose first argument is one
  std::vector<std::string> pathNames;  ///< `path` split at '/', root first
  int64_t frames = 0;                  ///< frames
  /// seconds: the wait; until-scene: the timeout; drag: the drag's duration.
  double seconds = 0;
  double dx = 0;                    ///< drag, screen pixels
  double dy = 0;                    ///< drag, screen pixels
  CompareOp op = CompareOp::Equal;  ///< expect
  PrefValue prefValue;              ///< set-pref
};

struct Script {
  std::string fileName;
  std::vector<ScriptStep> steps;
};

/// A script and every problem found in it, each as "FILE:LINE: message". Run the script
/// only when `errors` is empty.
struct ScriptParse {
  Script script;
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

/// Parses and checks a whole script before anything runs: every bad line is reported.
[[nodiscard]] ScriptParse parseScript(std::string_view text, std::string fileName);
/// Reads the file at `path` and parses it; a file that cannot be read is one error.
[[nodiscard]] ScriptParse loadScriptFile(const std::string& path);
/// The script of a run, or none; every bad line is written to `errors` and nullopt returned.
[[nodiscard]] std::optional<Script> loadRunScript(const std::optional<std::string>& path, std::ostream& errors);

/// The result of compareValues: `error` is set when the operator does not apply to the values.
struct Comparison {
  bool holds = false;
  std::optional<std::string> error;
};

/// Compares a value read from the game with a script's expected value. When both are whole
/// numbers they compare exactly; when both are numbers and one has a fraction or exponent,
/// they count as equal within 1e-4 * max(1, |a|, |b|) (so `<` needs a real difference and
/// `<=` allows one within that margin). Otherwise the texts compare exactly, and only with
/// = or !=.
Comparison compareValues(std::string_view actual, CompareOp op, std::string_view expected);

}  // namespace snow
