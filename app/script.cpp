/*
 * Turns script text into steps that are ready to run, and compares values for script checks.
 * loadRunScript calls loadScriptFile, which reads the file and hands the text to parseScript; that
 * splits each line into words, finds the step in the registry, checks its arguments and has the
 * step prepare its action. A bad line adds an error and parsing goes on, so one pass reports the
 * faults of many lines. compareValues stands apart from parsing and keeps no state.
 */
#include "app/script.h"

#include <ostream>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/in_quotes.h"

namespace snow {
namespace {

// A carriage return is not a blank; parseScript strips the one at a line's end before splitting.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Tokens {
  // May hold the words before a fault when `error` is set, so test `error` first.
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
    // Quotes can make an empty word: "" is pushed as an argument of no characters, which blanks
    // alone never produce.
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
          // A backslash before anything else, or at the end of the line, is an error rather than a
          // literal: "a\b" is refused and "a\\b" gives a\b.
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
      // Text touching the closing quote, as in "a"b, is refused rather than joined or split; a
      // comment may follow directly.
      if (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
        out.error = "closing quote must be followed by a space";
        return out;
      }
    } else {
      // A '#' ends the word even in its middle: a#b gives the word a, and the outer loop then
      // drops the rest. Backslashes are ordinary characters here.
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

std::string arityMessage(const ScriptStepDef& def, std::size_t given) {
  std::string expected;
  // kAnyCount marks a step without an upper limit, so it is tested before maxArgs is printed as a
  // number.
  if (def.maxArgs == ScriptStepDef::kAnyCount) {
    expected = "at least " + std::to_string(def.minArgs);
  } else if (def.minArgs == def.maxArgs) {
    expected = std::to_string(def.minArgs);
  } else {
    expected = std::to_string(def.minArgs) + " to " + std::to_string(def.maxArgs);
  }
  std::string message = def.name + " takes " + expected + " argument" + (expected == "1" ? "" : "s") + " (" +
                        def.usage + "), got " + std::to_string(given);
  // A usage ending in TEXT or VALUE takes free text last, so surplus arguments there suggest a
  // sentence written without quotes.
  const bool endsWithText = def.usage.ends_with("TEXT") || def.usage.ends_with("VALUE");
  if (given > def.maxArgs && endsWithText) message += ": put quotes around text with spaces";
  return message;
}

bool near(double a, double b) {
  // The floor of 1 keeps the margin at 0.0001 for small values; above it the margin grows with
  // size, so 20000.5 and 20001 differ by 0.5 and count as near, the margin being about 2.
  const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-4 * scale;
}

}  // namespace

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
    case CompareOp::Equal: return "=";
    case CompareOp::NotEqual: return "!=";
    case CompareOp::Less: return "<";
    case CompareOp::LessEqual: return "<=";
    case CompareOp::Greater: return ">";
    case CompareOp::GreaterEqual: return ">=";
  }
  return "?";
}

ScriptParse parseScript(std::string_view text, std::string fileName, const ScriptStepRegistry& steps) {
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
    // Steps over the newline, or past the end after the last line, which stops the loop. For
    // "a\nb" pos goes 0, 2, 4 with a size of 3.
    pos = end + 1;
    // Counted before any `continue`, so blank, comment and bad lines still keep later numbers
    // right.
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);

    Tokens tokens = tokenize(line);
    if (tokens.error) {
      report(lineNumber, *tokens.error);
      continue;
    }
    if (tokens.words.empty()) continue;
    const std::string& word = tokens.words.front();
    const ScriptStepDef* def = steps.find(word);
    if (!def) {
      report(lineNumber, "unknown step " + inQuotes(word));
      continue;
    }
    ScriptStep step;
    step.line = lineNumber;
    step.name = word;
    // The moves start at the second word, because `word` refers to the first and must stay intact.
    step.args.assign(std::make_move_iterator(tokens.words.begin() + 1), std::make_move_iterator(tokens.words.end()));
    // Must come before prepare, which may index its arguments without checking: place and aim read
    // a[0] and a[1] when they run.
    if (step.args.size() < def->minArgs || step.args.size() > def->maxArgs) {
      report(lineNumber, arityMessage(*def, step.args.size()));
      continue;
    }
    // The path may be an optional argument, so it is checked only if the line gave it.
    if (def->pathArg && *def->pathArg < step.args.size()) {
      if (auto error = checkScriptPath(step.args[*def->pathArg])) {
        report(lineNumber, *error);
        continue;
      }
    }
    std::string error;
    step.action = def->prepare(step.args, error);
    // An empty action is the sign of refusal, whatever `error` holds; a step that left no message
    // gets a general one with its usage.
    if (!step.action) {
      report(lineNumber, error.empty() ? def->name + ": bad arguments (" + def->usage + ")" : error);
      continue;
    }
    // Good steps are kept even when other lines failed, so a script with errors can be partly
    // filled.
    out.script.steps.push_back(std::move(step));
  }
  return out;
}

ScriptParse loadScriptFile(const std::string& path, const ScriptStepRegistry& steps) {
  auto failure = [&path](const std::string& why) {
    ScriptParse out;
    out.script.fileName = path;
    out.errors.push_back(path + ": " + why);
    return out;
  };
  std::error_code ec;
  // Tested first because opening a folder as a stream can succeed on Linux and fail only at the
  // read. With `ec` a failed query does not throw, and the open below then decides.
  if (std::filesystem::is_directory(path, ec)) return failure("is a folder, not a script file");
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return failure("cannot open the script file");
  // Bounded: a link to an endless device would otherwise be read until memory runs out.
  constexpr std::size_t kMaxScriptBytes = std::size_t{4} << 20;
  std::string text;
  char chunk[1 << 16];
  // Stops at the first chunk that passes the limit, so at most 4 MiB and one 64 KiB chunk are
  // held. A file of exactly 4 MiB is accepted.
  while (in && text.size() <= kMaxScriptBytes) {
    in.read(chunk, sizeof chunk);
    // The last read is usually short and sets the stream's fail state, yet its bytes count; gcount
    // tells how many came.
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  // Tests bad() and not fail(), since reaching the end of the file also sets fail.
  if (in.bad()) return failure("cannot read the script file");
  if (text.size() > kMaxScriptBytes) return failure("is larger than 4 MiB, too large for a script file");
  return parseScript(text, path, steps);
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
      case CompareOp::Equal: out.holds = a == b; break;
      case CompareOp::NotEqual: out.holds = a != b; break;
      case CompareOp::Less: out.holds = a < b; break;
      case CompareOp::LessEqual: out.holds = a <= b; break;
      case CompareOp::Greater: out.holds = a > b; break;
      case CompareOp::GreaterEqual: out.holds = a >= b; break;
    }
    return out;
  }
  // Also taken when just one side is whole: 3 against 3.0001 differs by 0.0001, within the margin
  // of about 0.0003, so they are equal.
  if (numberA && numberB) {
    const double a = *numberA;
    const double b = *numberB;
    const bool same = near(a, b);
    switch (op) {
      case CompareOp::Equal: out.holds = same; break;
      case CompareOp::NotEqual: out.holds = !same; break;
      // Nearness overrides order: 2.5 < 2.5001 is false and 2.5 <= 2.5001 is true.
      case CompareOp::Less: out.holds = a < b && !same; break;
      case CompareOp::LessEqual: out.holds = a < b || same; break;
      case CompareOp::Greater: out.holds = a > b && !same; break;
      case CompareOp::GreaterEqual: out.holds = a > b || same; break;
    }
    return out;
  }
  if (op == CompareOp::Equal) {
    out.holds = actual == expected;
  } else if (op == CompareOp::NotEqual) {
    out.holds = actual != expected;
  } else {
    // `holds` stays false here, so callers must look at `error` to tell this from a comparison
    // that failed.
    out.error = "cannot compare " + inQuotes(actual) + " " + std::string(compareOpText(op)) + " " + inQuotes(expected) +
                ": " + std::string(compareOpText(op)) + " needs two numbers";
  }
  return out;
}

std::optional<Script> loadRunScript(const std::optional<std::string>& path, const ScriptStepRegistry& steps,
                                    std::ostream& errors) {
  // No path gives an empty script, which a caller can tell from the nullopt of a bad one.
  if (!path) return Script{};
  ScriptParse parsed = loadScriptFile(*path, steps);
  for (const auto& e : parsed.errors) errors << e << "\n";
  if (!parsed.ok()) return std::nullopt;
  return std::move(parsed.script);
}

}  // namespace snow
