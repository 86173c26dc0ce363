/*
 * Feeds word lists to the command-line parser and checks the CliParse that comes back, which
 * carries either a command variant holding one argument struct or an error with an exit code and a
 * message. Most tests are tables: each row goes through parse(), joined() labels it in the failure
 * trace, and the result is compared with the row's expected fields or message. The --now times are
 * also checked directly through parseNowTime, with ScopedTimeZone fixing the zone where the text
 * is local time. Message checks mostly compare a prefix or a fragment, so rewording a message in
 * the parser can break rows here.
 */
#include "app/cli_args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace snow {
namespace {

// Copies the words into a vector because a C++20 span cannot be built from an initializer_list.
// The vector dies on return, so a result must not hold on to the span; the words themselves are
// views of string literals and outlive it.
CliParse parse(std::initializer_list<std::string_view> words) {
  const std::vector<std::string_view> args(words);
  return parseCommandLine(std::span<const std::string_view>(args));
}

// Builds the label for SCOPED_TRACE, with a space after each word, so {"run", "--frames"} gives
// "run --frames ". An empty word shows up only as an extra space.
std::string joined(std::initializer_list<std::string_view> words) {
  std::string out;
  for (const auto word : words) out += std::string(word) + ' ';
  return out;
}

// Sets TZ for one test and puts the old value back: mktime and localtime read it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library reread TZ now, since localtime_r, for one, need not do so by itself.
    tzset();
  }
  // Runs on every way out of the scope, including the early return of a failed ASSERT, so a
  // failing case cannot leak its zone into later tests.
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // A variable that was unset must be removed again: an empty TZ is not the same as none,
      // which selects the system's default zone.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which the destructor tells apart from a TZ set to an empty
  // string.
  std::optional<std::string> old_;
};

// A POSIX rule string, so the tests do not need a zone database on the machine. POSIX counts
// offsets west of Greenwich, hence -1 for UTC+1. Summer time runs from the last Sunday of March,
// at the default 02:00, to the last Sunday of October at 03:00.
constexpr const char* kBerlinRules = "CET-1CEST,M3.5.0,M10.5.0/3";

// Help counts as a successful parse: the text arrives as a HelpRequest in the command variant, not
// as an error.
TEST(CliArgs, HelpIsShownForEveryCommandAndExitsCleanly) {
  struct Case {
    // The list does not own its words' array. That array lives as long as the cases table because
    // the table is brace-initialised in place; a Case copied out to something longer-lived would
    // dangle. The other tables here rely on the same rule.
    std::initializer_list<std::string_view> args;
    std::string_view mustContain;
  };
  const Case cases[] = {
      {{"--help"}, "usage: snowhaul COMMAND"},
      {{"-h"}, "usage: snowhaul COMMAND"},
      {{"help"}, "usage: snowhaul COMMAND"},
      {{"help", "run"}, "usage: snowhaul run"},
      {{"play", "--help"}, "usage: snowhaul play"},
      {{"run", "--help"}, "--until-scene NAME"},
      // Help wins over mistakes elsewhere on the line.
      {{"run", "--frames", "x", "--help"}, "usage: snowhaul run"},
      {{"prefs", "--help"}, "set KEY int|float|string VALUE"},
      {{"prefs", "set", "-h"}, "usage: snowhaul prefs"},
      {{"check-content", "--help"}, "usage: snowhaul check-content"},
      {{"bench", "--help"}, "--filter REGEX"},
      {{"shot", "--help"}, "usage: snowhaul shot"},
      {{"help", "shot"}, "--size WxH"},
      {{"play", "--help"}, "--window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    // The streamed message is evaluated only when the assertion fails, so error is not
    // dereferenced on a good parse.
    ASSERT_TRUE(result.ok()) << result.error->message;
    // get_if yields null for another alternative, which the next line reports as a failure;
    // std::get would throw instead.
    const auto* help = std::get_if<HelpRequest>(&result.command);
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->text.find(c.mustContain), std::string::npos) << help->text;
  }
}

TEST(CliArgs, NoArgumentsPrintsUsageAndExitsTwo) {
  const CliParse result = parse({});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->exitCode, 2);
  // The whole message must equal the usage text, so nothing may be put before or after it.
  EXPECT_EQ(result.error->message, usageText());
}

// The prefix shows how far parsing got: a bad first word is reported by "snowhaul:", a bad word
// after help by "snowhaul help:". Only the start is compared, so further text may follow.
TEST(CliArgs, UnknownCommandsAreNamed) {
  struct Case {
    std::initializer_list<std::string_view> args;
    std::string_view message;
  };
  const Case cases[] = {
      {{"fly"}, "snowhaul: unknown command \"fly\""},
      {{"--fly"}, "snowhaul: unknown option \"--fly\""},
      {{"help", "fly"}, "snowhaul help: unknown command \"fly\""},
      {{"help", "run", "play"}, "snowhaul help: takes at most one command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->exitCode, 2);
    EXPECT_TRUE(result.error->message.starts_with(c.message)) << result.error->message;
  }
}

TEST(CliArgs, PlayTakesADataFolderInEitherSpelling) {
  // Vectors give both spellings one element type to loop over, and go to the parser directly
  // because parse() takes only an initializer_list.
  for (const auto& args : {std::vector<std::string_view>{"play", "--data-dir", "/tmp/save"},
                           std::vector<std::string_view>{"play", "--data-dir=/tmp/save"}}) {
    const CliParse result = parseCommandLine(std::span<const std::string_view>(args));
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(std::get<PlayArgs>(result.command).dataDir, "/tmp/save");
  }
  const CliParse bare = parse({"play"});
  ASSERT_TRUE(bare.ok());
  // Without the option the field stays empty rather than holding a default path, so later code can
  // tell that the user gave none.
  EXPECT_FALSE(std::get<PlayArgs>(bare.command).dataDir.has_value());
}

// Auto stands for neither flag given, which keeps "the user did not choose" apart from an explicit
// window or headless request.
TEST(CliArgs, PlayChoosesBetweenWindowAndHeadless) {
  struct Case {
    std::initializer_list<std::string_view> args;
    PlayMode mode;
  };
  const Case cases[] = {
      {{"play"}, PlayMode::Auto},
      {{"play", "--window"}, PlayMode::Window},
      {{"play", "--headless", "--data-dir", "/d"}, PlayMode::Headless},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(std::get<PlayArgs>(result.command).mode, c.mode);
  }
  const CliParse both = parse({"play", "--headless", "--window"});
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error->message, "snowhaul play: --window and --headless cannot be used together");
  // Repeating a flag is refused even though the second use would change nothing.
  const CliParse twice = parse({"play", "--window", "--window"});
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error->message, "snowhaul play: --window given twice");
  EXPECT_FALSE(parse({"play", "--window=yes"}).ok());
}

TEST(CliArgs, ShotTakesEveryOptionAndNeedsAPngToWrite) {
  const CliParse bare = parse({"shot", "--out", "start.png"});
  ASSERT_TRUE(bare.ok()) << bare.error->message;
  // A reference into bare, which must stay a named variable; taken from a temporary parse result
  // it would dangle after this statement.
  const auto& defaults = std::get<ShotArgs>(bare.command);
  EXPECT_EQ(defaults.outFile, "start.png");
  EXPECT_EQ(defaults.width, 1280);
  EXPECT_EQ(defaults.height, 720);
  EXPECT_EQ(defaults.run.limit, RunLimit::None);
  EXPECT_FALSE(defaults.run.scene.has_value());
  EXPECT_FALSE(defaults.run.scriptFile.has_value());

  // Covers the accepted edges: 16 and 8192 are the smallest and largest sizes allowed, and .PNG
  // passes in capitals. In "--device=cpu-count=4" the first equals sign ends the option name and
  // the second splits key from value.
  const CliParse full =
      parse({"shot", "--data-dir", "/tmp/x", "--device", "gpu=Adreno 610", "--device=cpu-count=4", "--scene",
             "DriveTest", "--script", "drive.script", "--frames", "0", "--out=/tmp/A.PNG", "--size", "16x8192"});
  ASSERT_TRUE(full.ok()) << full.error->message;
  const auto& shot = std::get<ShotArgs>(full.command);
  EXPECT_EQ(shot.run.dataDir, "/tmp/x");
  // Unlike the other valued options, --device may be repeated, and its items add up instead of
  // being refused as given twice.
  const DeviceOverrides expected = {{"gpu", "Adreno 610"}, {"cpu-count", "4"}};
  EXPECT_EQ(shot.run.deviceOverrides, expected);
  EXPECT_EQ(shot.run.scene, "DriveTest");
  EXPECT_EQ(shot.run.scriptFile, "drive.script");
  // A count of 0 is still a limit. It has to be told from RunLimit::None by the kind of limit, not
  // by the number.
  EXPECT_EQ(shot.run.limit, RunLimit::Frames);
  EXPECT_EQ(shot.run.frames, 0);
  EXPECT_EQ(shot.outFile, "/tmp/A.PNG");
  EXPECT_EQ(shot.width, 16);
  EXPECT_EQ(shot.height, 8192);

  // Every option of run, as the help says.
  const CliParse asRun = parse({"shot", "--out", "a.png", "--seconds", "2.5", "--now", "@1800000000", "--frame-time",
                                "0.02", "--seed", "7", "--quiet"});
  ASSERT_TRUE(asRun.ok()) << asRun.error->message;
  const auto& r = std::get<ShotArgs>(asRun.command).run;
  EXPECT_EQ(r.limit, RunLimit::Seconds);
  EXPECT_DOUBLE_EQ(r.seconds, 2.5);
  // Seconds become microseconds, 1800000000 to 1800000000000000. The LL suffix keeps the product
  // in 64 bits, as it is far too large for 32.
  EXPECT_EQ(r.nowUnixMicros, 1800000000LL * 1000000);
  EXPECT_DOUBLE_EQ(r.frameTime, 0.02);
  EXPECT_EQ(r.seed, 7u);
  EXPECT_TRUE(r.quiet);
  // --timeout is accepted here because --until-scene is present; by itself it is an error, as the
  // next test shows.
  const CliParse until = parse({"shot", "--until-scene", "Garage", "--timeout", "30", "--out", "a.png"});
  ASSERT_TRUE(until.ok()) << until.error->message;
  EXPECT_EQ(std::get<ShotArgs>(until.command).run.untilScene, "Garage");
}

TEST(CliArgs, ShotRejectsBadValuesWithOneLineNamingThem) {
  struct Case {
    std::initializer_list<std::string_view> args;
    std::string_view message;
  };
  // Size errors come in two kinds. "1280X720" and "1280x" do not have the shape number, small x,
  // number, so they get the format message. "-5x720" and "15x720" do have it and fail the range
  // check of 16 to 8192 instead.
  const Case cases[] = {
      {{"shot"}, "snowhaul shot: needs --out FILE.png"},
      {{"shot", "--frames", "3"}, "needs --out FILE.png"},
      {{"shot", "--out", "start.jpg"}, "--out needs a file name ending in .png, got \"start.jpg\""},
      {{"shot", "--out"}, "--out needs a value"},
      {{"shot", "--out", "a.png", "--out", "b.png"}, "--out given twice"},
      {{"shot", "--out", "a.png", "--size", "1280"},
       "--size needs WIDTHxHEIGHT in pixels such as 1280x720, got \"1280\""},
      {{"shot", "--out", "a.png", "--size", "1280x"}, "--size needs WIDTHxHEIGHT"},
      {{"shot", "--out", "a.png", "--size", "x720"}, "--size needs WIDTHxHEIGHT"},
      {{"shot", "--out", "a.png", "--size", "1280X720"}, "--size needs WIDTHxHEIGHT"},
      {{"shot", "--out", "a.png", "--size", "-5x720"}, "--size needs a width and height of 16 to 8192 pixels"},
      {{"shot", "--out", "a.png", "--size", "15x720"}, "--size needs a width and height of 16 to 8192 pixels"},
      {{"shot", "--out", "a.png", "--size", "1280x8193"}, "of 16 to 8192 pixels, got \"1280x8193\""},
      {{"shot", "--out", "a.png", "--frames", "-1"}, "--frames must not be negative"},
      {{"shot", "--out", "a.png", "--frames", "ten"}, "--frames needs a whole number"},
      {{"shot", "--out", "a.png", "--device", "cpu-ghz=3"}, "--device: unknown device key \"cpu-ghz\""},
      {{"shot", "--out", "a.png", "--seconds", "-2"}, "--seconds must not be negative"},
      {{"shot", "--out", "a.png", "--frames", "2", "--seconds", "2"}, "--frames and --seconds cannot be used together"},
      {{"shot", "--out", "a.png", "--timeout", "2"}, "--timeout applies only with --until-scene"},
      {{"shot", "--out", "a.png", "--fps", "2"}, "unknown option \"--fps\""},
      {{"shot", "--out", "a.png", "b.png"}, "unexpected argument \"b.png\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->exitCode, 2);
    const std::string& message = result.error->message;
    // The prefix is checked apart from the fragment, so rows can leave it out and still prove
    // which command reported the error.
    EXPECT_TRUE(message.starts_with("snowhaul shot: ")) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(CliArgs, MainArgumentsSkipTheProgramName) {
  // No null pointer ends this array, so the parser has to go by the count of 4. Entry 0 is dropped
  // and "run" becomes the command word.
  const char* argv[] = {"/usr/bin/snowhaul", "run", "--frames", "3"};
  const CliParse result = parseCommandLine(4, argv);
  ASSERT_TRUE(result.ok()) << result.error->message;
  EXPECT_EQ(std::get<RunArgs>(result.command).frames, 3);
}

TEST(CliArgs, RunDefaults) {
  const CliParse result = parse({"run"});
  ASSERT_TRUE(result.ok()) << result.error->message;
  const auto& run = std::get<RunArgs>(result.command);
  EXPECT_DOUBLE_EQ(run.frameTime, 1.0 / 60.0);
  EXPECT_EQ(run.seed, 1u);
  EXPECT_EQ(run.limit, RunLimit::None);
  // The timeout has its default even with no limit set; it matters only once --until-scene is
  // given.
  EXPECT_DOUBLE_EQ(run.timeoutSeconds, 60.0);
  EXPECT_FALSE(run.quiet);
  EXPECT_FALSE(run.nowUnixMicros.has_value());
  EXPECT_FALSE(run.scriptFile.has_value());
  EXPECT_TRUE(run.deviceOverrides.empty());
}

// Gives every kind of value at once, in both spellings, to show that the options do not disturb
// each other.
TEST(CliArgs, RunTakesEveryOption) {
  const CliParse result = parse({"run",
                                 "--data-dir",
                                 "/tmp/d",
                                 "--device",
                                 "cpu-mhz=1200,gpu=Mali G52",
                                 "--device=screen-width=800",
                                 "--ads",
                                 "fails-to-load,closes-early",
                                 "--now",
                                 "@1700000000",
                                 "--frame-time",
                                 "0.02",
                                 "--scene",
                                 "Garage",
                                 "--until-scene",
                                 "Map1",
                                 "--timeout",
                                 "12.5",
                                 "--script",
                                 "s.txt",
                                 "--seed",
                                 "18446744073709551615",
                                 "--quiet"});
  ASSERT_TRUE(result.ok()) << result.error->message;
  const auto& run = std::get<RunArgs>(result.command);
  EXPECT_EQ(run.dataDir, "/tmp/d");
  // Comma-separated items in one --device and a second --device end up in the same set. A value
  // may contain a space, as in "Mali G52".
  const DeviceOverrides expected = {{"cpu-mhz", "1200"}, {"gpu", "Mali G52"}, {"screen-width", "800"}};
  EXPECT_EQ(run.deviceOverrides, expected);
  // Turns the parsed outcomes back into words, so this checks the round trip and the order of the
  // list.
  EXPECT_EQ(adOutcomeWords(run.adOutcomes), "fails-to-load,closes-early");
  EXPECT_EQ(run.nowUnixMicros, int64_t{1700000000} * 1000000);
  EXPECT_DOUBLE_EQ(run.frameTime, 0.02);
  EXPECT_EQ(run.scene, "Garage");
  // The limit comes from --until-scene; the --timeout beside it only bounds the wait and does not
  // make this a limit in seconds.
  EXPECT_EQ(run.limit, RunLimit::UntilScene);
  EXPECT_EQ(run.untilScene, "Map1");
  EXPECT_DOUBLE_EQ(run.timeoutSeconds, 12.5);
  EXPECT_EQ(run.scriptFile, "s.txt");
  // The largest unsigned 64-bit number, 2^64 - 1. A parser going through a signed type or a double
  // would lose it.
  EXPECT_EQ(run.seed, 18446744073709551615u);
  EXPECT_TRUE(run.quiet);
}

TEST(CliArgs, RunLimits) {
  const CliParse frames = parse({"run", "--frames", "0"});
  ASSERT_TRUE(frames.ok()) << frames.error->message;
  EXPECT_EQ(std::get<RunArgs>(frames.command).limit, RunLimit::Frames);
  EXPECT_EQ(std::get<RunArgs>(frames.command).frames, 0);

  const CliParse seconds = parse({"run", "--seconds=2.5"});
  ASSERT_TRUE(seconds.ok()) << seconds.error->message;
  EXPECT_EQ(std::get<RunArgs>(seconds.command).limit, RunLimit::Seconds);
  EXPECT_DOUBLE_EQ(std::get<RunArgs>(seconds.command).seconds, 2.5);

  const CliParse until = parse({"run", "--until-scene", "Garage"});
  ASSERT_TRUE(until.ok()) << until.error->message;
  EXPECT_EQ(std::get<RunArgs>(until.command).limit, RunLimit::UntilScene);
  EXPECT_DOUBLE_EQ(std::get<RunArgs>(until.command).timeoutSeconds, 60.0);
}

TEST(CliArgs, RunLimitsExcludeEachOther) {
  // Each row must keep the order command, option, value, option, value, because the checks below
  // read the option names from positions 1 and 3.
  const std::initializer_list<std::string_view> cases[] = {
      {"run", "--frames", "5", "--seconds", "1"},
      {"run", "--seconds", "1", "--until-scene", "Garage"},
      {"run", "--until-scene", "Garage", "--frames", "5"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(joined(args));
    const CliParse result = parse(args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->exitCode, 2);
    const std::string& message = result.error->message;
    // Both options the user gave are named.
    EXPECT_NE(message.find(*(args.begin() + 1)), std::string::npos) << message;
    // Position 3 skips the first option's value: in the first row that is "--seconds", after
    // "--frames" and "5".
    EXPECT_NE(message.find(*(args.begin() + 3)), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be used together"), std::string::npos) << message;
  }
}

TEST(CliArgs, RunRejectsBadValuesWithOneLineNamingThem) {
  struct Case {
    std::initializer_list<std::string_view> args;
    std::string_view message;
  };
  // A word starting with two dashes is not taken as a value, so "--scene --quiet" lacks one, while
  // "-1" is taken and fails on its range. Empty list items are errors, not skipped. 253402300800
  // is the first second of year 10000 in UTC and -62135596801 the last one before year 1, so both
  // lie one second outside the range. 9223372036854 seconds is 9223372036854000000 microseconds,
  // only 775807 below the int64 maximum.
  const Case cases[] = {
      {{"run", "--frames", "x"}, "snowhaul run: --frames needs a whole number, got \"x\""},
      {{"run", "--frames", "1.5"}, "--frames needs a whole number, got \"1.5\""},
      {{"run", "--frames", "12x"}, "--frames needs a whole number, got \"12x\""},
      {{"run", "--frames", "-1"}, "--frames must not be negative, got \"-1\""},
      {{"run", "--frames"}, "--frames needs a value"},
      {{"run", "--frames="}, "--frames needs a value"},
      {{"run", "--seconds", "soon"}, "--seconds needs a number of seconds, got \"soon\""},
      {{"run", "--seconds", "-0.5"}, "--seconds must not be negative"},
      {{"run", "--seconds", "inf"}, "--seconds needs a number of seconds, got \"inf\""},
      {{"run", "--frame-time", "0"}, "--frame-time needs seconds more than 0 and at most 1"},
      {{"run", "--frame-time", "1.5"}, "--frame-time needs seconds more than 0 and at most 1"},
      {{"run", "--frame-time", "nan"}, "--frame-time needs seconds"},
      {{"run", "--seed", "-1"}, "--seed needs a whole number >= 0, got \"-1\""},
      {{"run", "--seed", "7up"}, "--seed needs a whole number >= 0, got \"7up\""},
      {{"run", "--until-scene", "A", "--timeout", "0"}, "--timeout needs a number of seconds"},
      {{"run", "--timeout", "5"}, "--timeout applies only with --until-scene"},
      {{"run", "--now", "tomorrow"}, "--now needs YYYY-MM-DDTHH:MM:SS (local time) or @"},
      // Times the wall clock cannot hold: this one overflowed it within a second.
      {{"run", "--now", "@9223372036854"},
       "--now needs YYYY-MM-DDTHH:MM:SS (local time) or @UNIXSECONDS between the years 1 and 9999"},
      {{"run", "--now", "@253402300800"}, "between the years 1 and 9999, got \"@253402300800\""},
      {{"run", "--now", "@-62135596801"}, "between the years 1 and 9999"},
      {{"run", "--now", "0001-01-01T00:00:00"}, "between the years 1 and 9999"},
      {{"run", "--device", "cpu-ghz=3"}, "--device: unknown device key \"cpu-ghz\""},
      {{"run", "--ads", "rewards,later"}, "--ads: unknown ad outcome \"later\" (one of loads, fails-to-load,"},
      {{"run", "--ads", "loads,,rewards"}, "--ads: unknown ad outcome \"\""},
      {{"run", "--device", "cpu-mhz=fast"},
       "--device: device key cpu-mhz needs a non-negative whole number, got \"fast\""},
      {{"run", "--device", "screen-width=-5"}, "device key screen-width needs a non-negative"},
      {{"run", "--device", "cpu-mhz"}, "--device needs KEY=VALUE items"},
      {{"run", "--device", "cpu-mhz=1,"}, "--device needs KEY=VALUE items"},
      {{"run", "--device", "=3"}, "--device needs KEY=VALUE items"},
      {{"run", "--scene", "--quiet"}, "--scene needs a value"},
      {{"run", "--scene", "A", "--scene", "B"}, "--scene given twice"},
      {{"run", "--quiet=yes"}, "--quiet takes no value"},
      {{"run", "--fast"}, "unknown option \"--fast\""},
      {{"run", "script.txt"}, "unexpected argument \"script.txt\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->exitCode, 2);
    const std::string& message = result.error->message;
    EXPECT_TRUE(message.starts_with("snowhaul run: ")) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The error must stay on one line, so it cannot have the full usage text appended.
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(CliArgs, NowAcceptsUnixSeconds) {
  // The result is an optional, so a valid time of 0 differs from a refusal: an empty optional does
  // not equal 0.
  EXPECT_EQ(parseNowTime("@0"), 0);
  EXPECT_EQ(parseNowTime("@1700000000"), int64_t{1700000000} * 1000000);
  EXPECT_EQ(parseNowTime("@-86400"), int64_t{-86400} * 1000000);
  // In order: no digits, trailing letter, plus sign, fraction, a time far beyond year 9999, and
  // digits without the leading @.
  for (const auto bad : {"@", "@12x", "@+5", "@1.5", "@99999999999999999", "1700000000"}) {
    EXPECT_FALSE(parseNowTime(bad).has_value()) << bad;
  }
}

TEST(CliArgs, NowReadsLocalTimeInTheZoneOfTheMachine) {
  struct Case {
    const char* zone;
    std::string_view text;
    int64_t unixSeconds;
  };
  // Both Berlin rows say noon, yet they differ in offset: in January that is 11:00 UTC, in July
  // 10:00 UTC. A parser that ignored summer time would be an hour out on the last row.
  const Case cases[] = {
      {"UTC0", "2024-03-01T12:00:00", 1709294400},
      {"UTC0", "2024-02-29T00:00:00", 1709164800},
      // -1 is also mktime's error value: the second before 1970 must still parse.
      {"UTC0", "1969-12-31T23:59:59", -1},
      {kBerlinRules, "2024-01-15T12:00:00", 1705316400},  // winter, UTC+1
      {kBerlinRules, "2024-07-01T12:00:00", 1719828000},  // summer time, UTC+2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::string(c.text));
    // Declared inside the loop, so each row's zone is undone before the next row sets its own.
    const ScopedTimeZone zone(c.zone);
    EXPECT_EQ(parseNowTime(c.text), c.unixSeconds * 1000000);
  }
}

TEST(CliArgs, NowRefusesMalformedOrImpossibleDates) {
  // A fixed zone without clock changes, so each refusal comes from the text and not from where the
  // test runs.
  const ScopedTimeZone zone("UTC0");
  // The first four have the wrong shape; most of the others are well formed but name a date or
  // time that does not exist. mktime alone would accept those by carrying over, turning 2023-02-29
  // into March 1, so the parser has to check the fields itself.
  for (const auto bad :
       {"2024-1-01T00:00:00", "2024-01-01 00:00:00", "2024-01-01T00:00", "2024-01-01T00:00:00Z", "2024-13-01T00:00:00",
        "2024-00-10T00:00:00", "2023-02-29T00:00:00", "2024-04-31T00:00:00", "2024-01-01T24:00:00",
        "2024-01-01T00:60:00", "2024-01-01T00:00:60", "20x4-01-01T00:00:00", ""}) {
    EXPECT_FALSE(parseNowTime(bad).has_value()) << bad;
  }
}

TEST(CliArgs, PrefsActions) {
  struct Case {
    std::initializer_list<std::string_view> args;
    PrefsAction action;
    std::string_view key;
    PrefType type;
    std::string_view text;
  };
  // "-250" counts as a value although it starts with a dash. "--odd" would be read as an option,
  // so the "--" before it ends option parsing. An empty string is a valid value, though an empty
  // key is not.
  const Case cases[] = {
      {{"prefs", "list"}, PrefsAction::List, "", PrefType::String, ""},
      {{"prefs", "get", "Money"}, PrefsAction::Get, "Money", PrefType::String, ""},
      {{"prefs", "delete", "Money"}, PrefsAction::Delete, "Money", PrefType::String, ""},
      {{"prefs", "set", "Money", "int", "-250"}, PrefsAction::Set, "Money", PrefType::Int, "-250"},
      {{"prefs", "set", "Volume", "float", "0.75"}, PrefsAction::Set, "Volume", PrefType::Float, "0.75"},
      {{"prefs", "set", "Name", "string", "Snow Queen"}, PrefsAction::Set, "Name", PrefType::String, "Snow Queen"},
      {{"prefs", "set", "Name", "string", ""}, PrefsAction::Set, "Name", PrefType::String, ""},
      {{"prefs", "set", "Name", "string", "--", "--odd"}, PrefsAction::Set, "Name", PrefType::String, "--odd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    ASSERT_TRUE(result.ok()) << result.error->message;
    const auto& prefs = std::get<PrefsArgs>(result.command);
    EXPECT_EQ(prefs.action, c.action);
    EXPECT_EQ(prefs.key, c.key);
    // Only set carries a value. In the other rows the type and text columns are fillers and are
    // not compared.
    if (c.action == PrefsAction::Set) {
      EXPECT_EQ(prefs.value.type, c.type);
      EXPECT_EQ(prefs.value.text, c.text);
    }
  }
  // Options may also follow the action's own words, as --data-dir does here.
  const CliParse typed = parse({"prefs", "set", "Volume", "float", "0.75", "--data-dir", "/d"});
  ASSERT_TRUE(typed.ok()) << typed.error->message;
  const auto& prefs = std::get<PrefsArgs>(typed.command);
  // The number is stored converted beside the text checked above, which stays as typed.
  EXPECT_FLOAT_EQ(prefs.value.floatValue, 0.75f);
  EXPECT_EQ(prefs.dataDir, "/d");
  const CliParse money = parse({"prefs", "set", "Money", "int", "-250"});
  EXPECT_EQ(std::get<PrefsArgs>(money.command).value.intValue, -250);
}

TEST(CliArgs, PrefsRejectsBadActionsAndValues) {
  struct Case {
    std::initializer_list<std::string_view> args;
    std::string_view message;
  };
  // The prefix grows once the action is known, from "snowhaul prefs:" to "snowhaul prefs set:".
  // The numeric rows hit the limits of the stored types: 99999999999 is above the 32-bit maximum
  // of 2147483647, and 1e39 is above the largest float, about 3.4e38, though a double could hold
  // it.
  const Case cases[] = {
      {{"prefs"}, "snowhaul prefs: needs an action"},
      {{"prefs", "show"}, "snowhaul prefs: unknown action \"show\""},
      {{"prefs", "list", "all"}, "snowhaul prefs list: usage is \"prefs list\", got 1 argument"},
      {{"prefs", "get"}, "snowhaul prefs get: usage is \"prefs get KEY\", got 0 arguments"},
      {{"prefs", "set", "Money", "int"}, "snowhaul prefs set: usage is"},
      {{"prefs", "get", ""}, "snowhaul prefs get: KEY must not be empty"},
      {{"prefs", "set", "Money", "bool", "1"}, "snowhaul prefs set: type must be int, float or string, got \"bool\""},
      {{"prefs", "set", "Money", "int", "12x"}, "snowhaul prefs set: int value needs a whole number, got \"12x\""},
      {{"prefs", "set", "Money", "int", "1.0"}, "int value needs a whole number, got \"1.0\""},
      {{"prefs", "set", "Money", "int", "99999999999"}, "int value does not fit in 32 bits"},
      {{"prefs", "set", "Volume", "float", "0.5f"}, "float value needs a finite number, got \"0.5f\""},
      {{"prefs", "set", "Volume", "float", "1e39"}, "float value needs a finite number"},
      {{"prefs", "set", "Volume", "float", "nan"}, "float value needs a finite number"},
      {{"prefs", "--data-dir"}, "snowhaul prefs: --data-dir needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliParse result = parse(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->exitCode, 2);
    EXPECT_NE(result.error->message.find(c.message), std::string::npos) << result.error->message;
  }
}

TEST(CliArgs, CheckContentTakesAnOptionalFolder) {
  const CliParse bare = parse({"check-content"});
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(std::get<CheckContentArgs>(bare.command).dir.has_value());

  const CliParse given = parse({"check-content", "content/garage"});
  ASSERT_TRUE(given.ok());
  EXPECT_EQ(std::get<CheckContentArgs>(given.command).dir, "content/garage");

  // The message names the second folder, the first word that is too many.
  const CliParse two = parse({"check-content", "a", "b"});
  ASSERT_FALSE(two.ok());
  EXPECT_EQ(two.error->message, "snowhaul check-content: takes at most one folder, got also \"b\"");
  const CliParse option = parse({"check-content", "--strict"});
  ASSERT_FALSE(option.ok());
  EXPECT_NE(option.error->message.find("unknown option \"--strict\""), std::string::npos);
}

TEST(CliArgs, BenchFilterIsCheckedAsARegularExpression) {
  const CliParse bare = parse({"bench"});
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(std::get<BenchArgs>(bare.command).filter.has_value());

  // "-Terrain" starts with a single dash and must still be taken as the value of --filter, not as
  // an option.
  for (const auto filter : {"Prefs.*", "-Terrain", "^(Prefs|Physics)Commit$"}) {
    const CliParse result = parse({"bench", "--filter", filter});
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(std::get<BenchArgs>(result.command).filter, filter);
  }
  // The unclosed parenthesis makes the expression invalid, so the mistake is reported while
  // parsing and not when the benchmarks start.
  const CliParse bad = parse({"bench", "--filter", "Prefs("});
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error->message.starts_with("snowhaul bench: --filter is not a valid regular expression: \"Prefs(\""))
      << bad.error->message;
  // A bare word is refused, not quietly used as a filter.
  EXPECT_FALSE(parse({"bench", "Prefs"}).ok());
}

}  // namespace
}  // namespace snow
