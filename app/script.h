#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_args.h"
#include "platform/script_steps.h"

namespace snow {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
/// One of = != < <= > >=.
std::optional<CompareOp> parseCompareOp(std::string_view text);
std::string_view compareOpText(CompareOp op);

constexpr double kDefaultUntilSceneTimeout = 60.0;  ///< seconds of game time
constexpr double kDefaultDragSeconds = 0.3;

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
[[nodiscard]] ScriptParse parseScript(std::string_view text, std::string fileName, const ScriptStepRegistry& steps);
/// Reads the file at `path` and parses it; a file that cannot be read is one error.
[[nodiscard]] ScriptParse loadScriptFile(const std::string& path, const ScriptStepRegistry& steps);
/// The script of a run, or none; every bad line is written to `errors` and nullopt returned.
[[nodiscard]] std::optional<Script> loadRunScript(const std::optional<std::string>& path,
                                                  const ScriptStepRegistry& steps, std::ostream& errors);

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
