#include "platform/window/resolution_governor.h"

#include <algorithm>
#include <cmath>

namespace snow {

void ResolutionGovernor::frameTook(double ms) {
  if (!std::isfinite(ms) || ms < 0) return;
  recent_[count_++ % kWindow] = ms;
  if (count_ < kWindow) return;
  std::array<double, kWindow> sorted = recent_;
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
  const double median = sorted[kWindow / 2];
  if (median > kBudgetMs * kOver) {
    calm_ = 0;
    scale_ = std::max(kFloor, scale_ - kStep);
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
