/*
 * Judges the median of the last few frame times, ignoring times that are negative or not finite,
 * and moves the scale down at once or up after a calm stretch.
 */
#include "platform/window/resolution_governor.h"

#include <algorithm>
#include <cmath>

namespace snow {

void ResolutionGovernor::frameTook(double ms) {
  if (!std::isfinite(ms) || ms < 0) return;
  recent_[count_++ % kWindow] = ms;
  const std::size_t n = std::min(count_, kWindow);
  if (n < kFirst) return;
  std::array<double, kWindow> sorted = recent_;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                   sorted.begin() + static_cast<std::ptrdiff_t>(n));
  const double median = sorted[n / 2];
  if (median > kBudgetMs * kOver) {
    calm_ = 0;
    // Cost follows area, so the side shrinks by a square root: a 33.3 ms median gives sqrt(16.67 /
    // 33.3), about 0.71, taking a scale of 1 to 0.71.
    const auto fit = static_cast<float>(std::sqrt(kBudgetMs / median));
    scale_ = std::max(kFloor, std::min(scale_ - kStep, scale_ * fit));
    // The frames measured so far were drawn larger: judge the next ones afresh.
    count_ = 0;
  } else if (median < kBudgetMs * kRoom && scale_ < 1) {
    if (++calm_ >= kCalmFrames) {
      calm_ = 0;
      scale_ = std::min(1.0f, scale_ + kStep);
    }
  } else {
    calm_ = 0;
  }
}

}  // namespace snow
