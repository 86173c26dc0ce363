/*
 * Checks how script text becomes steps, how a script file is loaded, and how the comparison
 * operators judge two values. No engine is created and no step's action is called: the tests look
 * at names, line numbers, arguments and error messages. The parse and load tests go through two
 * local wrappers that pass in one shared registry of the built-in steps. Most messages are
 * compared whole, so rewording one in the parser means changing it here too.
 */
#include "app/script.h"

#include "app/builtin_steps.h"
#include "platform/input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace snow {
namespace {

using Args = std::vector<std::string>;

// The registry is filled once, on the first call, by a lambda invoked on the spot, and lives until
// the program ends. It is handed out as const, so no test can add a step that another test would
// then see.
const ScriptStepRegistry& builtIn() {
  static const ScriptStepRegistry steps = [] {
    ScriptStepRegistry r;
    registerBuiltInSteps(r);
    return r;
  }();
  return steps;
}

// Shares its name with the three-argument function in snow and differs by taking no registry. The
// snow:: prefix selects that outer function explicitly.
ScriptParse parseScript(std::string_view text, std::string fileName) {
  return snow::parseScript(text, std::move(fileName), builtIn());
}
// The path passed in also becomes the script's fileName and the prefix of its errors, as the load
// test checks.
ScriptParse loadScriptFile(const std::string& path) { return snow::loadScriptFile(path, builtIn()); }

// Each line of the text is exactly one step, with no blanks or comments between, so step i comes
// from line i + 1. A line added to the text needs its name at the same place in the list of names.
TEST(Script, EveryStepKindParsesWithItsValues) {
  const std::string text =
      "frames 30\n"
      "seconds 1.5\n"
      "until-scene Garage\n"
      "until-scene Map1 90\n"
      "tap Canvas/Menu/Play\n"
      "press Canvas/Gas\n"
      "release Canvas/Gas\n"
      "drag Canvas/Wheel -120 0\n"
      "drag Canvas/Wheel 40.5 -8 1.25\n"
      "key Escape\n"
      "call Truck GarageEngine SwichToClear 3 \"two words\"\n"
      "set-pref Money int 5000\n"
      "set-pref Volume float 0.25\n"
      "set-pref Name string \"Snow Queen\"\n"
      "expect-pref Money 5000\n"
      "expect-absent Tutorial\n"
      "expect-scene Garage\n"
      "expect-active Canvas/Menu\n"
      "expect-inactive Canvas/Loading\n"
      "expect-text Canvas/Title \"Main Menu\"\n"
      "expect-log \"scene Garage loaded\"\n"
      "expect Truck Rigidbody speed >= 2.5\n"
      "print Truck Rigidbody mass\n";
  const ScriptParse parsed = parseScript(text, "all.txt");
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty error list.
  ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
  const auto& steps = parsed.script.steps;
  EXPECT_EQ(parsed.script.fileName, "all.txt");

  const std::vector<std::string> names = {
      "frames",          "seconds",     "until-scene", "until-scene",   "tap",          "press",
      "release",         "drag",        "drag",        "key",           "call",         "set-pref",
      "set-pref",        "set-pref",    "expect-pref", "expect-absent", "expect-scene", "expect-active",
      "expect-inactive", "expect-text", "expect-log",  "expect",        "print"};
  // Has to stop the test on a mismatch, because the loop indexes the names by step position and
  // would run past their end if there were more steps than names.
  ASSERT_EQ(steps.size(), names.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].name, names[i]) << "line " << i + 1;
    EXPECT_EQ(steps[i].line, static_cast<int>(i) + 1);
    // The callable is built while parsing, so a step that parsed but came back without an action
    // would show up here instead of when a script runs.
    EXPECT_TRUE(steps[i].action) << "line " << i + 1;
  }
  // Arguments leave out the step's name and stay text even where the parser checked them as
  // numbers: "40.5" is kept as written. Quotes are stripped, so 3 "two words" gives the two
  // arguments 3 and two words.
  EXPECT_EQ(steps[4].args, (Args{"Canvas/Menu/Play"}));
  EXPECT_EQ(steps[8].args, (Args{"Canvas/Wheel", "40.5", "-8", "1.25"}));
  EXPECT_EQ(steps[10].args, (Args{"Truck", "GarageEngine", "SwichToClear", "3", "two words"}));
  EXPECT_EQ(steps[13].args, (Args{"Name", "string", "Snow Queen"}));
  EXPECT_EQ(steps[20].args, (Args{"scene Garage loaded"}));
  EXPECT_EQ(steps[21].args, (Args{"Truck", "Rigidbody", "speed", ">=", "2.5"}));
  EXPECT_EQ(steps[22].args, (Args{"Truck", "Rigidbody", "mass"}));
}

TEST(Script, QuotesCommentsAndBlanks) {
  struct Case {
    std::string line;
    Args args;
  };
  // Outside quotes a # ends the line even without a space before it, so Canvas/Play#glued gives
  // Canvas/Play; inside quotes it is plain text. A backslash is an escape only within quotes,
  // which is why back\slash keeps its own. An empty pair of quotes counts as an argument, so
  // expect-text still gets its two. Tabs separate arguments as spaces do.
  const Case cases[] = {
      {"expect-text Canvas/Title \"Main Menu\"", {"Canvas/Title", "Main Menu"}},
      {"expect-log \"a # is not a comment here\"  # but this is", {"a # is not a comment here"}},
      {R"(expect-log "say \"hi\" and \\ back")", {R"(say "hi" and \ back)"}},
      {"expect-text Canvas/Title \"\"", {"Canvas/Title", ""}},
      {"tap Canvas/Play   # trailing comment", {"Canvas/Play"}},
      {"tap Canvas/Play#glued comment", {"Canvas/Play"}},
      {"expect-log \"done\"# glued comment", {"done"}},
      {"\t tap\tCanvas/Play \t", {"Canvas/Play"}},
      {"tap \"Canvas/Main Menu/Play\"", {"Canvas/Main Menu/Play"}},
      {"expect-log back\\slash", {"back\\slash"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ScriptParse parsed = parseScript(c.line, "q.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
    // Guards the access to the first step below.
    ASSERT_EQ(parsed.script.steps.size(), 1u);
    EXPECT_EQ(parsed.script.steps[0].args, c.args);
  }

  // Comments, blank lines, Windows line ends and an editor's byte order mark keep line numbers.
  const ScriptParse mixed =
      parseScript("\xEF\xBB\xBF# warm up\r\n\r\n   \r\nframes 2\r\n  # indented comment\r\nkey Escape", "m.txt");
  ASSERT_TRUE(mixed.ok()) << mixed.errors.front();
  ASSERT_EQ(mixed.script.steps.size(), 2u);
  EXPECT_EQ(mixed.script.steps[0].line, 4);
  // A carriage return left on the line would make this "2\r", which is no whole number.
  EXPECT_EQ(mixed.script.steps[0].args, (Args{"2"}));
  EXPECT_EQ(mixed.script.steps[1].line, 6);
  EXPECT_EQ(mixed.script.steps[1].args, (Args{"Escape"}));

  // Text without any line is a script with no steps, not an error.
  EXPECT_TRUE(parseScript("", "empty.txt").ok());
}

TEST(Script, EveryBadLineIsReportedWithItsNumber) {
  const std::string text =
      "frames 10\n"                               // 1 fine
      "frames x\n"                                // 2
      "frames -3\n"                               // 3
      "seconds -1\n"                              // 4
      "tapp Canvas/Play\n"                        // 5
      "tap\n"                                     // 6
      "tap Canvas//Play\n"                        // 7
      "drag Canvas/Wheel 10\n"                    // 8
      "drag Canvas/Wheel left 0\n"                // 9
      "# fine\n"                                  // 10
      "until-scene Garage 0\n"                    // 11
      "set-pref Money int 12x\n"                  // 12
      "set-pref Money bool 1\n"                   // 13
      "expect Truck Rigidbody speed == 3\n"       // 14
      "expect Truck Rigidbody name < fast\n"      // 15
      "expect-text Canvas/Title Main Menu\n"      // 16
      "expect-log \"unterminated\n"               // 17
      "expect-log \"bad \\n escape\"\n"           // 18
      "tap Canvas/\"Play\"\n"                     // 19
      "expect-log \"a\"b\n"                       // 20
      "call Truck GarageEngine\n"                 // 21
      "print Truck Rigidbody\n"                   // 22
      "set-pref Volume float 0.5f\n"              // 23
      "tap /Canvas\n"                             // 24
      "key Escape\n"                              // 25 fine
      "key Escpae\n"                              // 26
      "tap @\n"                                   // 27
      "tap @/Panel\n"                             // 28
      "print @GarageEngine GarageEngine MapID\n"  // 29 fine
      "tap @Canvas/Menu//Play\n"                  // 30
      "gamepad-axis leftx 1.5\n"                  // 31
      "gamepad-axis stick 1\n"                    // 32
      "gamepad-button z\n"                        // 33
      "gamepad-button a\n"                        // 34 fine
      "until Truck Rigidbody speed > 3 0\n"       // 35
      "until Truck Rigidbody name < fast\n";      // 36
  const ScriptParse parsed = parseScript(text, "bad.txt");
  // One error for each bad line, in line order. The key list is taken from keyNameList(), so
  // adding a key does not break this test, while the gamepad names are written out and have to be
  // kept in step by hand.
  const std::vector<std::string> expected = {
      "bad.txt:2: frames needs a whole number >= 0, got \"x\"",
      "bad.txt:3: frames needs a whole number >= 0, got \"-3\"",
      "bad.txt:4: seconds needs a number of seconds >= 0, got \"-1\"",
      "bad.txt:5: unknown step \"tapp\"",
      "bad.txt:6: tap takes 1 argument (tap PATH), got 0",
      "bad.txt:7: object path \"Canvas//Play\" has an empty name",
      "bad.txt:8: drag takes 3 to 4 arguments (drag PATH DX DY [S]), got 2",
      "bad.txt:9: drag DX needs a number of pixels, got \"left\"",
      "bad.txt:11: until-scene timeout needs a number of seconds > 0, got \"0\"",
      "bad.txt:12: set-pref int value needs a whole number, got \"12x\"",
      "bad.txt:13: set-pref type must be int, float or string, got \"bool\"",
      "bad.txt:14: expect operator must be one of = != < <= > >=, got \"==\"",
      "bad.txt:15: expect < needs a number, got \"fast\"",
      std::string("bad.txt:16: expect-text takes 2 arguments (expect-text PATH TEXT), got 3: ") +
          "put quotes around text with spaces",
      "bad.txt:17: missing closing quote",
      "bad.txt:18: unknown escape in quoted argument (only \\\" and \\\\ are known)",
      "bad.txt:19: quote inside an argument: put the quotes around the whole argument",
      "bad.txt:20: closing quote must be followed by a space",
      "bad.txt:21: call takes at least 3 arguments (call PATH COMPONENT OPERATION [ARG...]), got 2",
      "bad.txt:22: print takes 3 arguments (print PATH COMPONENT FIELD), got 2",
      "bad.txt:23: set-pref float value needs a finite number, got \"0.5f\"",
      "bad.txt:24: object path \"/Canvas\" has an empty name",
      "bad.txt:26: key: no key is named \"Escpae\" (keys: " + keyNameList() + ")",
      "bad.txt:27: object path \"@\" needs a class name after @",
      "bad.txt:28: object path \"@/Panel\" needs a class name after @",
      "bad.txt:30: object path \"@Canvas/Menu//Play\" has an empty name",
      "bad.txt:31: gamepad-axis needs a value from -1 to 1, got \"1.5\"",
      std::string("bad.txt:32: gamepad-axis: no gamepad axis is named \"stick\" ") +
          "(leftx, lefty, rightx, righty, lefttrigger, righttrigger)",
      "bad.txt:33: gamepad-button: no gamepad button is named \"z\" (a, b, x, y, start, back, dpup...)",
      "bad.txt:35: until timeout needs a number of seconds > 0, got \"0\"",
      "bad.txt:36: until < needs a number, got \"fast\"",
  };
  // Comparing the whole lists also catches an extra error, a missing one or a changed order.
  EXPECT_EQ(parsed.errors, expected);
  EXPECT_FALSE(parsed.ok());
}

TEST(Script, LoadsFromAFileAndReportsOneThatCannotBeRead) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("snowhaul_script_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "menu.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(file) << "frames 1\nfrmes 2\n";
  const ScriptParse loaded = loadScriptFile(file.string());
  EXPECT_EQ(loaded.script.fileName, file.string());
  ASSERT_EQ(loaded.script.steps.size(), 1u);
  EXPECT_EQ(loaded.errors, (std::vector<std::string>{file.string() + ":2: unknown step \"frmes\""}));

  // Opening the stream is what creates the file, and nothing is written to it.
  std::ofstream(dir / "empty.txt").flush();
  const ScriptParse empty = loadScriptFile((dir / "empty.txt").string());
  EXPECT_TRUE(empty.ok());
  EXPECT_TRUE(empty.script.steps.empty());

  const ScriptParse missing = loadScriptFile((dir / "missing.txt").string());
  // No line was read, so the message carries the path without a line number.
  EXPECT_EQ(missing.errors,
            (std::vector<std::string>{(dir / "missing.txt").string() + ": cannot open the script file"}));
  // A folder exists and can often be opened like a file, so it gets a message of its own. Only
  // part of the wording is pinned.
  const ScriptParse folder = loadScriptFile(dir.string());
  ASSERT_EQ(folder.errors.size(), 1u);
  EXPECT_NE(folder.errors[0].find("is a folder"), std::string::npos);
  // A link to an endless device is refused once it passes the cap, not read until memory runs out.
  std::filesystem::create_symlink("/dev/zero", dir / "endless.txt");
  // A device has no file size that could be checked beforehand, so the cap has to hold on the
  // bytes as they are read.
  const ScriptParse endless = loadScriptFile((dir / "endless.txt").string());
  EXPECT_EQ(endless.errors, (std::vector<std::string>{(dir / "endless.txt").string() +
                                                      ": is larger than 4 MiB, too large for a script file"}));
  // Removes the link itself and does not follow it to the device.
  std::filesystem::remove_all(dir);
}

TEST(Script, CompareValues) {
  // holds is the verdict and error tells whether the values could not be compared at all; in the
  // table a case with an error never holds.
  struct Case {
    std::string_view actual;
    std::string_view op;
    std::string_view expected;
    bool holds;
    bool error;
  };
  // 9007199254740993 is 2^53 + 1, which a double rounds to 2^53, so whole numbers must not pass
  // through floating point. With a fraction, 100000.5 and 100001 differ by 0.5 where about 10 is
  // allowed and are equal, while 100020 and 100000.0 differ by 20 and are not. The ordering
  // operators use the same tolerance: 2.99999 counts as 3.0, so < fails and <= holds. As text, nan
  // equals itself, which it would not as a number, and the trailing space in "0.3 " makes it text.
  const Case cases[] = {
      // Whole numbers compare exactly, however large.
      {"5000", "=", "5000", true, false},
      {"1000000", "=", "1000050", false, false},
      {"1000000", "!=", "1000050", true, false},
      {"-3", "<", "2", true, false},
      {"2", "<=", "2", true, false},
      {"3", ">", "2", true, false},
      {"2", ">=", "3", false, false},
      {"9007199254740993", ">", "9007199254740992", true, false},
      // Fractions compare within 1e-4 relative, at least 1e-4 absolute.
      {"0.30000001", "=", "0.3", true, false},
      {"3", "=", "3.0", true, false},
      {"0.3002", "=", "0.3", false, false},
      {"100000.5", "=", "100001", true, false},
      {"100020", "=", "100000.0", false, false},
      {"1e3", "=", "1000", true, false},
      {"0.30000001", "!=", "0.3", false, false},
      {"2.99999", "<", "3.0", false, false},
      {"2.99999", "<=", "3.0", true, false},
      {"2.5", "<", "3", true, false},
      {"3.00001", ">", "3.0", false, false},
      {"3.00001", ">=", "3.0", true, false},
      {"3.5", ">", "3", true, false},
      // Anything else is text: exact, and only = or !=.
      {"Main Menu", "=", "Main Menu", true, false},
      {"Main Menu", "=", "main menu", false, false},
      {"True", "!=", "true", true, false},
      {"1", "=", "true", false, false},
      {"", "=", "", true, false},
      {"0.3 ", "=", "0.3", false, false},
      {"nan", "=", "nan", true, false},
      {"abc", "<", "abd", false, true},
      {"abc", ">=", "3", false, true},
      {"3", "<=", "many", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.actual) + " " + std::string(c.op) + " " + std::string(c.expected));
    const auto op = parseCompareOp(c.op);
    ASSERT_TRUE(op.has_value());
    // The operator must turn back into the spelling it was parsed from, since messages quote it.
    EXPECT_EQ(compareOpText(*op), c.op);
    const Comparison result = compareValues(c.actual, *op, c.expected);
    EXPECT_EQ(result.holds, c.holds);
    // The table only says whether there is an error; the wording is checked once, below.
    EXPECT_EQ(result.error.has_value(), c.error);
  }
  const Comparison mismatch = compareValues("abc", CompareOp::Less, "3");
  // The error is optional, and an empty one compares unequal to the text, so a missing error fails
  // here without being dereferenced.
  EXPECT_EQ(mismatch.error, "cannot compare \"abc\" < \"3\": < needs two numbers");
  // Equality has one spelling, =, and the doubled form is refused instead of being taken as an
  // alias.
  EXPECT_FALSE(parseCompareOp("==").has_value());
}

}  // namespace
}  // namespace snow
