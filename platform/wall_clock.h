#pragma once
#include <cstdint>

namespace snow {

/// The local wall clock the game reads (daily rewards, time of day). Real time by default;
/// headless runs fix it so that a replay sees the same dates.
class WallClock {
 public:
  /// Microseconds since 1970-01-01 00:00:00 UTC.
  int64_t nowUnixMicros() const;
  /// From now on the clock stands at `unixMicros` and only moves through advance().
  void fixAt(int64_t unixMicros);
  /// Moves a fixed clock on by `seconds` (>= 0) of unscaled frame time; a real clock ignores it.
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
