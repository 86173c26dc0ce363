#include "platform/device_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "platform/wall_clock.h"

namespace snow {
namespace {

// Files standing in for /sys and /proc, removed with the fixture.
class DeviceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process reuse the same name, so each relies on TearDown having emptied it.
    dir_ = std::filesystem::temp_directory_path() / ("snowhaul_device_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    files_.cpuMaxFreq = (dir_ / "cpuinfo_max_freq").string();
    files_.cpuInfo = (dir_ / "cpuinfo").string();
    files_.cpuOnline = (dir_ / "online").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is written out before
  // readDeviceInfo opens the file. An existing file is replaced, not appended to.
  void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::filesystem::path dir_;
  DeviceFiles files_;
};

// The two processors differ in speed so that a result shows which one was read: 2445.606 rounds to
// 2446, while the second would give 1200.
constexpr const char* kCpuInfo =
    "processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2445.606\ncache size\t: 512 KB\n\n"
    "processor\t: 1\nmodel name\t: Test CPU\ncpu MHz\t\t: 1200.000\n";

TEST_F(DeviceFilesTest, FrequencyComesFromTheFirstSourceThatMakesSense) {
  struct Case {
    std::optional<std::string> maxFreq;  // absent: no such file
    std::optional<std::string> cpuInfo;
    int mhz;
  };
  // The maximum is in kHz and is rounded to whole MHz: 1499500 becomes 1499.5 and then 1500, where
  // cutting off would give 1499. Unreadable text or zero falls through to the cpuinfo text, and 0
  // is the answer when neither source gives a speed.
  const Case cases[] = {
      {"3600000\n", kCpuInfo, 3600},  // the nominal maximum wins over the current speed
      {"1499500\n", std::nullopt, 1500},
      {std::nullopt, kCpuInfo, 2446},  // first processor, rounded
      {"garbage\n", kCpuInfo, 2446},
      {"0\n", kCpuInfo, 2446},
      {std::nullopt, "processor\t: 0\nBogoMIPS\t: 48.00\n", 0},
      {std::nullopt, "cpu MHz\t\t: fast\n", 0},
      {std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxFreq.value_or("(none)") + " / " + c.cpuInfo.value_or("(none)"));
    // A row without a file must not see the one the previous row wrote. Removing a file that isn't
    // there is no error.
    std::filesystem::remove(files_.cpuMaxFreq);
    std::filesystem::remove(files_.cpuInfo);
    if (c.maxFreq) write(files_.cpuMaxFreq, *c.maxFreq);
    if (c.cpuInfo) write(files_.cpuInfo, *c.cpuInfo);
    const DeviceInfo info = readDeviceInfo(files_);
    EXPECT_EQ(info.cpuMhz, c.mhz);
    // These three values have to stay the same in every row, whatever the processor files hold.
    EXPECT_EQ(info.screenWidth, 1920);
    EXPECT_EQ(info.screenHeight, 1080);
    EXPECT_EQ(info.gpu, "headless");
  }
}

TEST_F(DeviceFilesTest, CountComesFromTheOnlineListElseTheCpuInfo) {
  struct Case {
    std::optional<std::string> online;  // absent: no such file
    std::optional<std::string> cpuInfo;
    int count;
  };
  // Ranges include both ends, so "0-3,6,8-9" is 4 + 1 + 2 = 7. A list with a reversed range or a
  // non-number is dropped as a whole, and the "processor" lines are counted instead.
  const Case cases[] = {
      {"0-14\n", kCpuInfo, 15},  // the online list wins
      {"0\n", std::nullopt, 1},
      {"0-3,6,8-9\n", std::nullopt, 7},
      {std::nullopt, kCpuInfo, 2},  // "processor" lines
      {"3-1\n", kCpuInfo, 2},
      {"0-x\n", kCpuInfo, 2},
      {"0,,2\n", kCpuInfo, 2},
      {"\n", std::nullopt, 0},
      {std::nullopt, "model name\t: no processor lines\n", 0},
      {std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.online.value_or("(none)") + " / " + c.cpuInfo.value_or("(none)"));
    std::filesystem::remove(files_.cpuOnline);
    std::filesystem::remove(files_.cpuInfo);
    if (c.online) write(files_.cpuOnline, *c.online);
    if (c.cpuInfo) write(files_.cpuInfo, *c.cpuInfo);
    EXPECT_EQ(readDeviceInfo(files_).cpuCount, c.count);
  }
}

// A value may be empty or contain spaces, but each item needs a key and an equals sign. A trailing
// comma therefore fails, because it leaves an empty last item, and so does an empty text.
TEST(DeviceInfo, OverrideListsParseOrNameTheBadItem) {
  DeviceOverrides parsed;
  ASSERT_FALSE(parseDeviceOverrides("cpu-mhz=1200,gpu=Mali G52,cpu-count=", parsed).has_value());
  const DeviceOverrides expected = {{"cpu-mhz", "1200"}, {"gpu", "Mali G52"}, {"cpu-count", ""}};
  EXPECT_EQ(parsed, expected);
  for (const char* bad : {"cpu-mhz", "cpu-mhz=1,", "=3", ""}) {
    DeviceOverrides out;
    const auto error = parseDeviceOverrides(bad, out);
    ASSERT_TRUE(error.has_value()) << bad;
    EXPECT_TRUE(error->starts_with("needs KEY=VALUE items separated by commas, got \"")) << *error;
  }
}

TEST(DeviceInfo, OverridesApplyInOrder) {
  DeviceInfo info;
  const auto error = applyDeviceOverrides(info, {{"cpu-mhz", "1200"},
                                                 {"cpu-count", "4"},
                                                 {"screen-width", "1280"},
                                                 {"screen-height", "720"},
                                                 {"gpu", "Adreno 640"},
                                                 {"gpu-vendor", "Qualcomm"},
                                                 {"gpu-version", "OpenGL ES 3.0 V@415.0"},
                                                 {"max-texture-size", "2048"},
                                                 {"float-textures", "1"},
                                                 {"float-render-targets", "0"},
                                                 {"cpu-mhz", "0"}});
  // The streamed message is evaluated only when the assertion fails, so the empty optional isn't
  // dereferenced on success.
  ASSERT_FALSE(error.has_value()) << *error;
  EXPECT_EQ(info.cpuMhz, 0);  // the later value wins
  EXPECT_EQ(info.cpuCount, 4);
  EXPECT_EQ(info.screenWidth, 1280);
  EXPECT_EQ(info.screenHeight, 720);
  EXPECT_EQ(info.gpu, "Adreno 640");
  EXPECT_EQ(info.gpuVendor, "Qualcomm");
  EXPECT_EQ(info.gpuVersion, "OpenGL ES 3.0 V@415.0");
  EXPECT_EQ(info.maxTextureSize, 2048);
  EXPECT_TRUE(info.floatTextures);
  EXPECT_FALSE(info.floatRenderTargets);
}

TEST(DeviceInfo, BadOverridesNameTheKeyAndChangeNothing) {
  struct Case {
    std::string key;
    std::string value;
    std::string message;
  };
  // Messages are compared whole, so a new device key also has to be added to the known list here.
  // 99999999999 is all digits but exceeds 2147483647, the largest 32-bit int, and gets the same
  // message as text that isn't a number.
  const Case cases[] = {
      {"cpu-ghz", "3",
       "unknown device key \"cpu-ghz\" (known: cpu-mhz, cpu-count, screen-width, "
       "screen-height, gpu, gpu-vendor, gpu-version, max-texture-size, float-textures, float-render-targets)"},
      {"float-textures", "yes", "device key float-textures needs 0 or 1, got \"yes\""},
      {"max-texture-size", "-4", "device key max-texture-size needs a non-negative whole number, got \"-4\""},
      {"cpu-mhz", "fast", "device key cpu-mhz needs a non-negative whole number, got \"fast\""},
      {"cpu-count", "-1", "device key cpu-count needs a non-negative whole number, got \"-1\""},
      {"screen-width", "12x", "device key screen-width needs a non-negative whole number, got \"12x\""},
      {"screen-height", "", "device key screen-height needs a non-negative whole number, got \"\""},
      {"screen-height", "99999999999",
       "device key screen-height needs a non-negative whole number, got \"99999999999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    DeviceInfo info;
    // Differs from the 800 in the good override, so a partly applied list would show.
    info.cpuMhz = 2000;
    // A good override before the bad one must not be half applied.
    const auto error = applyDeviceOverrides(info, {{"cpu-mhz", "800"}, {c.key, c.value}});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, c.message);
    EXPECT_EQ(info.cpuMhz, 2000);
  }
}

// Switches the process to another time zone for the life of the object. The environment is shared
// by all threads, so no other thread should be using local time meanwhile, and nested objects must
// end in reverse order.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ; the destructor needs the same call after
    // restoring it.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which is restored by unsetting it rather than by setting an
  // empty value.
  std::optional<std::string> old_;
};

TEST(WallClock, RealByDefaultAndAdvanceLeavesItAlone) {
  WallClock clock;
  EXPECT_FALSE(clock.isFixed());
  const auto system =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const int64_t before = clock.nowUnixMicros();
  // Five seconds leaves room for a slow machine, yet is far below the 3600 s that a wrongly obeyed
  // advance would add.
  EXPECT_LT(std::llabs(before - system), 5'000'000);
  clock.advance(3600.0);
  EXPECT_LT(clock.nowUnixMicros() - before, 5'000'000);
}

TEST(WallClock, FixedClockMovesOnlyByFrameTimeWithoutDrift) {
  WallClock clock;
  const int64_t start = int64_t{1700000000} * 1000000;
  clock.fixAt(start);
  EXPECT_TRUE(clock.isFixed());
  EXPECT_EQ(clock.nowUnixMicros(), start);
  // Lets real time pass, so a clock still following the system would read about 2000 us more.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(clock.nowUnixMicros(), start);
  // An hour of 1/60 s frames: dropping the 0.67 us left over each frame would lose 144 ms.
  for (int frame = 0; frame < 60 * 3600; ++frame) clock.advance(1.0 / 60.0);
  EXPECT_LE(std::llabs(clock.nowUnixMicros() - (start + int64_t{3600} * 1000000)), 1);
  clock.advance(0.0);
  clock.fixAt(start);  // fixing again starts afresh
  EXPECT_EQ(clock.nowUnixMicros(), start);
}

// The clock's arithmetic stays defined at its ends: a fixed clock stops at the last instant.
TEST(WallClock, FixedClockStaysInsideWhatItHolds) {
  struct Case {
    int64_t fixedAt;
    double advance;
    int64_t expected;
  };
  // Both fixAt and advance are held to the limits: 10 us below the maximum, a step of 1,000,000 us
  // stops at the maximum, and the int64_t extremes are pulled in before any time passes. A NaN
  // step moves nothing.
  const Case cases[] = {
      {WallClock::kMaxUnixMicros - 10, 1.0, WallClock::kMaxUnixMicros},
      {WallClock::kMaxUnixMicros, 1e300, WallClock::kMaxUnixMicros},
      {0, std::numeric_limits<double>::infinity(), WallClock::kMaxUnixMicros},
      {0, std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<int64_t>::max(), 1.0, WallClock::kMaxUnixMicros},
      {std::numeric_limits<int64_t>::min(), 0.0, WallClock::kMinUnixMicros},
  };
  for (const Case& c : cases) {
    WallClock clock;
    clock.fixAt(c.fixedAt);
    // Repeated so that a clock already at its end is also shown to stay there.
    for (int frame = 0; frame < 3; ++frame) clock.advance(c.advance);
    EXPECT_EQ(clock.nowUnixMicros(), c.expected) << c.fixedAt << " + " << c.advance;
    EXPECT_LT(std::labs(clock.utcOffsetSeconds()), 86'400) << "local time at the end still works";
  }
  EXPECT_TRUE(WallClock::canHold(0));
  // The product, 9223372036854000000, still fits in int64_t, so the refusal shows that the clock's
  // own limit is narrower than the type's.
  EXPECT_FALSE(WallClock::canHold(int64_t{9223372036854} * 1'000'000));
}

TEST(WallClock, UtcOffsetFollowsTheZoneAtTheClocksTime) {
  struct Case {
    const char* zone;
    int64_t unixSeconds;
    long offset;
  };
  // In these zone strings the sign is the reverse of the offset: "CET-1" is ahead of UTC and gives
  // 3600, "EST5" is behind and gives -18000. The summer time rules are spelled out in the string
  // itself.
  const Case cases[] = {
      {"UTC0", 1705316400, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1705316400, 3600},  // January
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1719828000, 7200},  // July, summer time
      {"EST5EDT,M3.2.0,M11.1.0", 1705316400, -5 * 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 0, 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " @" + std::to_string(c.unixSeconds));
    // Made anew each turn, so the earlier zone is back before the next row sets its own.
    const ScopedTimeZone zone(c.zone);
    WallClock clock;
    clock.fixAt(c.unixSeconds * 1000000);
    EXPECT_EQ(clock.utcOffsetSeconds(), c.offset);
  }
  // Half a second before 1970 is still 1969: in this zone summer time runs from each
  // 1 January 00:00 to 31 December 00:00, so the two instants have different offsets.
  const ScopedTimeZone zone("AAA0BBB,J1/0,J365/0");
  WallClock clock;
  // Rounding down gives second -1, 31 December 23:59:59, with offset 0. Cutting toward zero would
  // give second 0, 1 January, when summer time is on and the offset is 3600.
  clock.fixAt(-500000);
  EXPECT_EQ(clock.utcOffsetSeconds(), 0);
}

}  // namespace
}  // namespace snow
