#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace snow {

// The "Timer" stamp: a saved string holding the decimal text of a signed 64-bit date in the
// usual binary date encoding. Low 62 bits: 100 ns ticks since 0001-01-01 00:00; bits 62-63: the
// kind (00 unspecified, bit 62 UTC, bit 63 local). We write the UTC instant with the local flag,
// so a present-day stamp is a negative number.

/// Ticks at 1970-01-01 00:00 UTC: 719162 days * 864,000,000,000 ticks a day.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
/// The last tick of 9999-12-31: 3652059 days * 864,000,000,000 - 1.
inline constexpr int64_t kMaxStampTicks = 3'155'378'975'999'999'999;

/// 100 ns ticks since 0001-01-01 for a unix time in microseconds, clamped to years 1-9999.
int64_t ticksFromUnixMicros(int64_t unixMicros);
/// Unix time in microseconds for ticks since 0001-01-01 (rounded down to a whole microsecond).
int64_t unixMicrosFromTicks(int64_t ticks);

/// The stamp text for a UTC instant in unix microseconds, local flag set.
std::string formatTimerStamp(int64_t unixMicrosUtc);
/// The UTC instant (unix microseconds) a stamp holds; nullopt for anything but the canonical
/// decimal text of a valid stamp (empty, signs, spaces, leading zeros, overflow, junk, both kind
/// bits, past 9999). Unspecified and UTC kinds are read as UTC ticks.
std::optional<int64_t> parseTimerStamp(std::string_view text);

/// Real seconds from a stamp to now; negative when the clock was set back since.
double secondsSince(int64_t stampUnixMicros, int64_t nowUnixMicros);

}  // namespace snow
