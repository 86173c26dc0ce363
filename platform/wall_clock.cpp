#include "platform/wall_clock.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <ctime>

namespace snow {

int64_t WallClock::nowUnixMicros() const {
  if (fixed_) return fixedMicros_;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

void WallClock::fixAt(int64_t unixMicros) {
  fixed_ = true;
  fixedMicros_ = std::clamp(unixMicros, kMinUnixMicros, kMaxUnixMicros);
  carryMicros_ = 0.0;
}

void WallClock::advance(double seconds) {
  assert(!(seconds < 0.0) && "the wall clock never runs backwards");
  if (!fixed_ || !(seconds > 0.0)) return;  // NaN too
  const double micros = seconds * 1e6 + carryMicros_;
  const double whole = std::floor(micros);
  // Compared as doubles: a step past the end (or an infinite one) would overflow the sum.
  if (whole >= static_cast<double>(kMaxUnixMicros - fixedMicros_)) {
    fixedMicros_ = kMaxUnixMicros;
    carryMicros_ = 0.0;
    return;
  }
  fixedMicros_ += static_cast<int64_t>(whole);
  carryMicros_ = micros - whole;
}

long WallClock::utcOffsetSeconds() const {
  const int64_t micros = nowUnixMicros();
  // Floor division, so an instant just before 1970 lands in the right second.
  const int64_t seconds = micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0);
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace snow
