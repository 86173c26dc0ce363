#pragma once
#include <cstdint>

namespace snow {

/// The local wall clock the game reads (daily rewards, time of day). Real time by default;
/// headless runs fix it so that a replay sees the same dates.
class WallClock {
 public:
  /// The instants the clock holds, microseconds since 1970-01-01 00:00:00 UTC: the years 1 to
  /// 9999 that dates (and the "Timer" stamp) can be written in, a day inside either end so the
  /// local date of each is still in them.
  static constexpr int64_t kMinUnixMicros = (-62'135'596'800 + 86'400) * int64_t{1'000'000};
  static constexpr int64_t kMaxUnixMicros = (253'402'300'799 - 86'400) * int64_t{1'000'000};
  static constexpr bool canHold(int64_t unixMicros) {
    return unixMicros >= kMinUnixMicros && unixMicros <= kMaxUnixMicros;
  }

  /// Microseconds since 1970-01-01 00:00:00 UTC.
  int64_t nowUnixMicros() const;
  /// From now on the clock stands at `unixMicros` (brought inside what it holds) and only
  /// moves through advance().
  void fixAt(int64_t unixMicros);
  /// Moves a fixed clock on by `seconds` (>= 0) of unscaled frame time; a real clock ignores it.
  /// A fixed clock stops at the last instant it holds.
  void advance(double seconds);
  bool isFixed() const { return fixed_; }
  /// Offset of the local time zone from UTC at now(), seconds east of Greenwich.
  long utcOffsetSeconds() const;

 private:
  bool fixed_ = false;
  int64_t fixedMicros_ = 0;
  // Fractions of a microsecond carried between frames, so 60 frames of 1/60 s make one second.
  double carryMicros_ = 0.0;
};

}  // namespace snow
