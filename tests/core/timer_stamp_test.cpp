/*
 * Checks the text form of a moment: ticks of 100 ns counted from 0001-01-01, with the top two bits
 * telling the kind of time, written as a signed decimal number. One date worked out by hand ties
 * the conversions to a known value. Round trips then cover the ends of the range, and a list of
 * bad texts shows how strict the parser is. Elapsed seconds between a parsed stamp and a given
 * moment come last.
 */
#include "core/timer_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace snow {
namespace {

// 2026-12-23 00:00 UTC by hand:
//   0001-01-01 to 1970-01-01: 1969 * 365 + (492 - 19 + 4) leap days = 719162 days
//     -> 719162 * 864,000,000,000 ticks a day = 621,355,968,000,000,000 ticks.
//   1970-01-01 to 2026-12-23: 56 * 365 + 14 leap days (1972..2024) + 334 (Jan..Nov) + 22 = 20810 days
//     -> 20810 * 86400 = 1,797,984,000 s, 17,979,840,000,000,000 ticks.
//   ticks = 639,335,808,000,000,000; with bit 63 set: 639,335,808,000,000,000 - 2^63
//         = -8,584,036,228,854,775,808.
constexpr int64_t kDec23Micros = 1'797'984'000LL * 1'000'000;
constexpr int64_t kDec23Ticks = 639'335'808'000'000'000;
constexpr const char* kDec23Stamp = "-8584036228854775808";

TEST(TimerStampTest, KnownValue) {
  EXPECT_EQ(ticksFromUnixMicros(0), kUnixEpochTicks);
  EXPECT_EQ(ticksFromUnixMicros(kDec23Micros), kDec23Ticks);
  EXPECT_EQ(formatTimerStamp(kDec23Micros), kDec23Stamp);
  EXPECT_EQ(parseTimerStamp(kDec23Stamp), kDec23Micros);
  // The same instant with the UTC kind (bit 62) or no kind reads the same.
  EXPECT_EQ(parseTimerStamp(std::to_string(kDec23Ticks | (int64_t{1} << 62))), kDec23Micros);
  EXPECT_EQ(parseTimerStamp(std::to_string(kDec23Ticks)), kDec23Micros);
}

// Stamps are written with bit 63 set, which is the sign bit of an int64. Ticks up to year 9999
// stay below 2^63, so the printed number is negative.
TEST(TimerStampTest, PresentDayStampsAreNegative) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::string stamp = formatTimerStamp(now);
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(stamp[0], '-') << stamp;
  EXPECT_EQ(parseTimerStamp(stamp), now);
}

TEST(TimerStampTest, RoundTrips) {
  // The limits in microseconds: tick 0 is the first moment of year 1, and dividing by 10 turns
  // ticks into microseconds.
  const int64_t kYear1 = -kUnixEpochTicks / 10;
  const int64_t kEnd9999 = (kMaxStampTicks - kUnixEpochTicks) / 10;
  // Besides the limits, these take in one microsecond on both sides of 1970, a whole day before
  // it, and a time that is not a round second.
  const int64_t cases[] = {0, 1, -1, kDec23Micros, kDec23Micros + 123'457, -86'400'000'000, kYear1, kEnd9999};
  for (int64_t micros : cases) {
    EXPECT_EQ(unixMicrosFromTicks(ticksFromUnixMicros(micros)), micros) << micros;
    EXPECT_EQ(parseTimerStamp(formatTimerStamp(micros)), micros) << micros;
  }
  // Out of years 1-9999 is clamped, not wrapped.
  EXPECT_EQ(parseTimerStamp(formatTimerStamp(std::numeric_limits<int64_t>::max())), kEnd9999);
  EXPECT_EQ(parseTimerStamp(formatTimerStamp(std::numeric_limits<int64_t>::min())), kYear1);
  // Ticks finer than a microsecond round down, also before 1970.
  EXPECT_EQ(unixMicrosFromTicks(kUnixEpochTicks + 9), 0);
  // C++ division cuts towards zero and would turn -1 tick into 0 microseconds; rounding down gives
  // -1.
  EXPECT_EQ(unixMicrosFromTicks(kUnixEpochTicks - 1), -1);
}

TEST(TimerStampTest, RejectsMalformedText) {
  // The kind bit has to be taken off before the range check, or this value would just look like a
  // negative number.
  const std::string tooLate = std::to_string(static_cast<int64_t>((uint64_t{1} << 63) | (kMaxStampTicks + 1)));
  // Sets bits 62 and 63 together. Either one alone is accepted, but the pair is not a valid kind.
  const std::string bothKinds = std::to_string(static_cast<int64_t>((uint64_t{3} << 62) | kDec23Ticks));
  // Just the plain form of an int64 is accepted: no plus sign, spaces, leading zeros, fraction,
  // exponent or hex. The text with length 21 carries a zero byte after 20 good characters, which a
  // parser working on C strings would overlook.
  const std::string cases[] = {"",
                               "-",
                               "+639335808000000000",
                               " -8584036228854775808",
                               "-8584036228854775808 ",
                               "-8584036228854775808x",
                               "- 8584036228854775808",
                               "--8584036228854775808",
                               "-8584036228854775808.0",
                               "1e18",
                               "0x8df6087b0070000",
                               std::string("-8584036228854775808\0", 21),
                               "9223372036854775808",   // one past the largest int64
                               "-9223372036854775809",  // one below the smallest
                               "99999999999999999999999",
                               "-0",
                               "007",
                               "-08584036228854775808",
                               "3155378976000000000",  // unspecified kind, past 9999
                               tooLate,                // local kind, past 9999
                               bothKinds,
                               "\xd9\xa1\xd9\xa2"};  // digits, but not ASCII ones
  for (const std::string& text : cases) EXPECT_EQ(parseTimerStamp(text), std::nullopt) << '"' << text << '"';
  // A lone zero is the plain form, unlike "-0" and "007" above.
  EXPECT_EQ(parseTimerStamp("0"), unixMicrosFromTicks(0)) << "0001-01-01, no kind, is a valid stamp";
}

// The result is now minus stamp: 90,500,000 microseconds give 90.5. It is not held at 0, so a
// caller has to deal with negative time when the clock was set back.
TEST(TimerStampTest, SecondsSinceIsElapsedRealTime) {
  const auto stamp = parseTimerStamp(formatTimerStamp(kDec23Micros));
  ASSERT_TRUE(stamp);
  EXPECT_DOUBLE_EQ(secondsSince(*stamp, kDec23Micros + 90'500'000), 90.5);
  EXPECT_DOUBLE_EQ(secondsSince(*stamp, kDec23Micros - 2'000'000), -2.0) << "clock set back";
}

}  // namespace
}  // namespace snow
