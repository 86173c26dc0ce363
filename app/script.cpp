#include "app/script.h"

#include <ostream>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace snow {
namespace {

struct StepSpec {
  std::string_view name;
  StepKind kind;
  std::size_t minArgs;
  std::size_t maxArgs;  // kAnyCount: no limit
  std::string_view usage;
  bool startsWithPath;
};

constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

// In StepKind order, so stepName can index it.
constexpr std::array<StepSpec, 19> kSteps = {{
    {"frames", StepKind::Frames, 1, 1, "frames N", false},
    {"seconds", StepKind::Seconds, 1, 1, "seconds S", false},
    {"until-scene", StepKind::UntilScene, 1, 2, "until-scene NAME [TIMEOUT_S]", false},
    {"tap", StepKind::Tap, 1, 1, "tap PATH", true},
    {"press", StepKind::Press, 1, 1, "press PATH", true},
    {"release", StepKind::Release, 1, 1, "release PATH", true},
    {"drag", StepKind::Drag, 3, 4, "drag PATH DX DY [S]", true},
    {"key", StepKind::Key, 1, 1, "key NAME", false},
    {"call", StepKind::Call, 3, kAnyCount, "call PATH COMPONENT OPERATION [ARG...]", true},
    {"set-pref", StepKind::SetPref, 3, 3, "set-pref KEY int|float|string VALUE", false},
    {"expect-pref", StepKind::ExpectPref, 2, 2, "expect-pref KEY VALUE", false},
    {"expect-absent", StepKind::ExpectAbsent, 1, 1, "expect-absent KEY", false},
    {"expect-scene", StepKind::ExpectScene, 1, 1, "expect-scene NAME", false},
    {"expect-active", StepKind::ExpectActive, 1, 1, "expect-active PATH", true},
    {"expect-inactive", StepKind::ExpectInactive, 1, 1, "expect-inactive PATH", true},
    {"expect-text", StepKind::ExpectText, 2, 2, "expect-text PATH TEXT", true},
    {"expect-log", StepKind::ExpectLog, 1, 1, "expect-log TEXT", false},
    {"expect", StepKind::Expect, 5, 5, "expect PATH COMPONENT FIELD OP VALUE", true},
    {"print", StepKind::Print, 3, 3, "print PATH COMPONENT FIELD", true},
}};

constexpr bool stepsInKindOrder() {
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (static_cast<std::size_t>(kSteps[i].kind) != i) return false;
  }
  return true;
}
static_assert(stepsInKindOrder(), "kSteps must follow StepKind's order");

std::string inQuotes(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Tokens {
  std::vector<std::string> words;
  std::optional<std::string> error;
};

// Splits one line into words: blanks separate them, '#' outside quotes ends the line, and a
// word in double quotes may hold blanks, '#', \" and \\.
Tokens tokenize(std::string_view line) {
  Tokens out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (isBlank(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char inner = line[i];
        if (inner == '"') {
          closed = true;
          ++i;
          break;
        }
        if (inner == '\\') {
          if (i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[i + 1];
            i += 2;
            continue;
          }
          out.error = "unknown escape in quoted argument (only \\\" and \\\\ are known)";
          return out;
        }
        word += inner;
        ++i;
      }
      if (!closed) {
        out.error = "missing closing quote";
        return out;
      }
      if (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
        out.error = "closing quote must be followed by a space";
        return out;
      }
    } else {
      while (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          out.error = "quote inside an argument: put the quotes around the whole argument";
          return out;
        }
        word += line[i];
        ++i;
      }
    }
    out.words.push_back(std::move(word));
  }
  return out;
}

std::string arityMessage(const StepSpec& def, std::size_t given) {
  std::string expected;
  if (def.maxArgs == kAnyCount) {
    expected = "at least " + std::to_string(def.minArgs);
  } else if (def.minArgs == def.maxArgs) {
    expected = std::to_string(def.minArgs);
  } else {
    expected = std::to_string(def.minArgs) + " to " + std::to_string(def.maxArgs);
  }
  std::string message = std::string(def.name) + " takes " + expected + " argument" +
                        (expected == "1" ? "" : "s") + " (" + std::string(def.usage) + "), got " +
                        std::to_string(given);
  const bool endsWithText = def.usage.ends_with("TEXT") || def.usage.ends_with("VALUE");
  if (given > def.maxArgs && endsWithText) message += ": put quotes around text with spaces";
  return message;
}

std::optional<std::string> checkPath(std::string_view path, std::vector<std::string>& names) {
  if (path.empty()) return "object path must not be empty";
  std::size_t pos = 0;
  while (true) {
    const auto slash = path.find('/', pos);
    const std::string_view name =
        path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (name.empty()) return "object path " + inQuotes(path) + " has an empty name";
    names.emplace_back(name);
    if (slash == std::string_view::npos) return std::nullopt;
    pos = slash + 1;
  }
}

std::optional<std::string> checkSeconds(std::string_view what, std::string_view text, double& out) {
  const auto value = parseDecimal(text);
  if (!value || *value < 0) {
    return std::string(what) + " needs a number of seconds >= 0, got " + inQuotes(text);
  }
  out = *value;
  return std::nullopt;
}

// Checks the arguments of a step whose arity is already right.
std::optional<std::string> checkStep(const StepSpec& def, ScriptStep& step) {
  const auto& args = step.args;
  if (def.startsWithPath) {
    step.path = args[0];
    if (auto error = checkPath(step.path, step.pathNames)) return error;
  }
  const std::string name(def.name);
  switch (step.kind) {
    case StepKind::Frames: {
      const auto frames = parseWholeNumber(args[0]);
      if (!frames || *frames < 0) {
        return "frames needs a whole number >= 0, got " + inQuotes(args[0]);
      }
      step.frames = *frames;
      return std::nullopt;
    }
    case StepKind::Seconds:
      return checkSeconds(name, args[0], step.seconds);
    case StepKind::UntilScene:
      if (args[0].empty()) return "until-scene needs a scene name";
      step.seconds = kDefaultUntilSceneTimeout;
      if (args.size() == 2) {
        const auto timeout = parseDecimal(args[1]);
        if (!timeout || !(*timeout > 0)) {
          return "until-scene timeout needs a number of seconds > 0, got " + inQuotes(args[1]);
        }
        step.seconds = *timeout;
      }
      return std::nullopt;
    case StepKind::Drag: {
      const auto dx = parseDecimal(args[1]);
      if (!dx) return "drag DX needs a number of pixels, got " + inQuotes(args[1]);
      const auto dy = parseDecimal(args[2]);
      if (!dy) return "drag DY needs a number of pixels, got " + inQuotes(args[2]);
      step.dx = *dx;
      step.dy = *dy;
      step.seconds = kDefaultDragSeconds;
      if (args.size() == 4) return checkSeconds("drag duration", args[3], step.seconds);
      return std::nullopt;
    }
    case StepKind::Key:
      if (args[0].empty()) return std::string("key needs a key name");
      return std::nullopt;
    case StepKind::Call:
      if (args[1].empty() || args[2].empty()) return "call needs a component and an operation";
      return std::nullopt;
    case StepKind::SetPref: {
      if (args[0].empty()) return std::string("set-pref needs a key");
      const auto type = parsePrefType(args[1]);
      if (!type) return "set-pref type must be int, float or string, got " + inQuotes(args[1]);
      if (auto error = parsePrefValue(*type, args[2], step.prefValue)) {
        return "set-pref " + *error;
      }
      return std::nullopt;
    }
    case StepKind::ExpectPref:
    case StepKind::ExpectAbsent:
      if (args[0].empty()) return name + " needs a key";
      return std::nullopt;
    case StepKind::ExpectScene:
      if (args[0].empty()) return std::string("expect-scene needs a scene name");
      return std::nullopt;
    case StepKind::Expect: {
      if (args[1].empty() || args[2].empty()) return "expect needs a component and a field";
      const auto op = parseCompareOp(args[3]);
      if (!op) return "expect operator must be one of = != < <= > >=, got " + inQuotes(args[3]);
      step.op = *op;
      // An ordering against a word can never hold: catch it before the run, not at the end.
      const bool ordering = *op != CompareOp::Equal && *op != CompareOp::NotEqual;
      if (ordering && !parseDecimal(args[4])) {
        return "expect " + std::string(compareOpText(*op)) + " needs a number, got " +
               inQuotes(args[4]);
      }
      return std::nullopt;
    }
    case StepKind::Print:
      if (args[1].empty() || args[2].empty()) return "print needs a component and a field";
      return std::nullopt;
    case StepKind::Tap:
    case StepKind::Press:
    case StepKind::Release:
    case StepKind::ExpectActive:
    case StepKind::ExpectInactive:
    case StepKind::ExpectText:
    case StepKind::ExpectLog:
      return std::nullopt;
  }
  return std::nullopt;
}

bool near(double a, double b) {
  const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-4 * scale;
}

}  // namespace

std::string_view stepName(StepKind kind) { return kSteps[static_cast<std::size_t>(kind)].name; }

std::optional<CompareOp> parseCompareOp(std::string_view text) {
  if (text == "=") return CompareOp::Equal;
  if (text == "!=") return CompareOp::NotEqual;
  if (text == "<") return CompareOp::Less;
  if (text == "<=") return CompareOp::LessEqual;
  if (text == ">") return CompareOp::Greater;
  if (text == ">=") return CompareOp::GreaterEqual;
  return std::nullopt;
}

std::string_view compareOpText(CompareOp op) {
  switch (op) {
    case CompareOp::Equal:
      return "=";
    case CompareOp::NotEqual:
      return "!=";
    case CompareOp::Less:
      return "<";
    case CompareOp::LessEqual:
      return "<=";
    case CompareOp::Greater:
      return ">";
    case CompareOp::GreaterEqual:
      return ">=";
  }
  return "?";
}

ScriptParse parseScript(std::string_view text, std::string fileName) {
  ScriptParse out;
  out.script.fileName = std::move(fileName);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // editors' UTF-8 mark
  auto report = [&out](int line, const std::string& message) {
    out.errors.push_back(out.script.fileName + ":" + std::to_string(line) + ": " + message);
  };
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);

    Tokens tokens = tokenize(line);
    if (tokens.error) {
      report(lineNumber, *tokens.error);
      continue;
    }
    if (tokens.words.empty()) continue;
    const std::string& word = tokens.words.front();
    const auto def = std::find_if(kSteps.begin(), kSteps.end(),
                                   [&word](const StepSpec& s) { return s.name == word; });
    if (def == kSteps.end()) {
      report(lineNumber, "unknown step " + inQuotes(word));
      continue;
    }
    ScriptStep step;
    step.line = lineNumber;
    step.kind = def->kind;
    step.args.assign(std::make_move_iterator(tokens.words.begin() + 1),
                     std::make_move_iterator(tokens.words.end()));
    if (step.args.size() < def->minArgs || step.args.size() > def->maxArgs) {
      report(lineNumber, arityMessage(*def, step.args.size()));
      continue;
    }
    if (auto error = checkStep(*def, step)) {
      report(lineNumber, *error);
      continue;
    }
    out.script.steps.push_back(std::move(step));
  }
  return out;
}

ScriptParse loadScriptFile(const std::string& path) {
  auto failure = [&path](const std::string& why) {
    ScriptParse out;
    out.script.fileName = path;
    out.errors.push_back(path + ": " + why);
    return out;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return failure("is a folder, not a script file");
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return failure("cannot open the script file");
  std::ostringstream text;
  text << in.rdbuf();  // an empty file leaves `text` failed, which is fine: empty script
  if (in.bad()) return failure("cannot read the script file");
  return parseScript(text.str(), path);
}

Comparison compareValues(std::string_view actual, CompareOp op, std::string_view expected) {
  Comparison out;
  const auto wholeA = parseWholeNumber(actual);
  const auto wholeB = parseWholeNumber(expected);
  const auto numberA = parseDecimal(actual);
  const auto numberB = parseDecimal(expected);
  if (wholeA && wholeB) {
    // Exact, so large counters (money, distances in metres) are not rounded together.
    const int64_t a = *wholeA;
    const int64_t b = *wholeB;
    switch (op) {
      case CompareOp::Equal:
        out.holds = a == b;
        break;
      case CompareOp::NotEqual:
        out.holds = a != b;
        break;
      case CompareOp::Less:
        out.holds = a < b;
        break;
      case CompareOp::LessEqual:
        out.holds = a <= b;
        break;
      case CompareOp::Greater:
        out.holds = a > b;
        break;
      case CompareOp::GreaterEqual:
        out.holds = a >= b;
        break;
    }
    return out;
  }
  if (numberA && numberB) {
    const double a = *numberA;
    const double b = *numberB;
    const bool same = near(a, b);
    switch (op) {
      case CompareOp::Equal:
        out.holds = same;
        break;
      case CompareOp::NotEqual:
        out.holds = !same;
        break;
      case CompareOp::Less:
        out.holds = a < b && !same;
        break;
      case CompareOp::LessEqual:
        out.holds = a < b || same;
        break;
      case CompareOp::Greater:
        out.holds = a > b && !same;
        break;
      case CompareOp::GreaterEqual:
        out.holds = a > b || same;
        break;
    }
    return out;
  }
  if (op == CompareOp::Equal) {
    out.holds = actual == expected;
  } else if (op == CompareOp::NotEqual) {
    out.holds = actual != expected;
  } else {
    out.error = "cannot compare " + inQuotes(actual) + " " + std::string(compareOpText(op)) + " " +
                inQuotes(expected) + ": " + std::string(compareOpText(op)) + " needs two numbers";
  }
  return out;
}

std::optional<Script> loadRunScript(const std::optional<std::string>& path, std::ostream& errors) {
  if (!path) return Script{};
  ScriptParse parsed = loadScriptFile(*path);
  for (const auto& e : parsed.errors) errors << e << "\n";
  if (!parsed.ok()) return std::nullopt;
  return std::move(parsed.script);
}

}  // namespace snow
