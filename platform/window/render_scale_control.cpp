#include "platform/window/render_scale_control.h"

#include <algorithm>
#include <cmath>

namespace snow {

namespace {

double median(std::array<double, RenderScaleControl::kWindow> v, std::size_t n) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n / 2),
                   v.begin() + static_cast<std::ptrdiff_t>(n));
  return v[n / 2];
}

}  // namespace

void RenderScaleControl::setFloor(float floor) {
  if (!std::isfinite(floor)) floor = 1;
  floor_ = std::clamp(floor, 0.0f, 1.0f);
  if (scale_ < floor_) {
    scale_ = floor_;
    restart();
  }
}

void RenderScaleControl::restart() {
  count_ = 0;
  calm_ = 0;
}

void RenderScaleControl::frameTook(double frameMs, double worldMs, double stretchMs) {
  if (!std::isfinite(frameMs) || frameMs < 0) return;
  if (std::isfinite(stretchMs) && stretchMs > 0) stretch_ = stretchMs;
  if (!std::isfinite(worldMs) || worldMs <= 0) worldMs = frameMs;
  frames_[count_ % kWindow] = frameMs;
  worlds_[count_ % kWindow] = std::min(worldMs, frameMs);
  ++count_;
  const std::size_t n = std::min(count_, kWindow);
  if (n < kFirst) return;
  const double frame = median(frames_, n), world = median(worlds_, n);
  // The world's passes cost by area and a world drawn smaller is stretched over the screen; the
  // rest of the frame stays whatever the scale.
  const auto s = static_cast<double>(scale_);
  const double perArea = world / (s * s);
  const double rest = frame - world - (scale_ < 1 ? stretch_ : 0.0);
  auto cost = [&](float t) { return rest + perArea * t * t + (t < 1 ? stretch_ : 0.0); };
  if (frame > kBudgetMs) {
    calm_ = 0;
    if (scale_ <= floor_) return;
    const double fitArea = (kBudgetMs - rest - stretch_) / perArea;
    const float fit = fitArea > 0 ? static_cast<float>(std::sqrt(fitArea)) : 0.0f;
    const float target = std::max(floor_, std::min(scale_ - kStep, fit));
    // A frame that is slow for other reasons than the world's pixels keeps its sharp world.
    if (frame - cost(target) < frame * kWorth) return;
    scale_ = target;
    // The frames measured so far were drawn larger: judge the next ones afresh.
    restart();
    return;
  }
  // Full size at once when it fits: there the stretch is saved, which a step up does not.
  const float next = cost(1) < kBudgetMs * kRoom ? 1.0f : std::min(1.0f, scale_ + kStep);
  if (scale_ < 1 && cost(next) < kBudgetMs * kRoom) {
    if (++calm_ >= kCalmFrames) {
      scale_ = next;
      restart();
    }
  } else {
    calm_ = 0;
  }
}

}  // namespace snow
