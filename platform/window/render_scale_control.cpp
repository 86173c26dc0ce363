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

double area(float s) { return static_cast<double>(s) * s; }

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
  calm_ = sharp_ = 0;
}

void RenderScaleControl::worldTook(float scale, double worldMs, double stretchMs) {
  if (!std::isfinite(worldMs) || worldMs < 0 || !std::isfinite(scale) || scale <= 0 || scale > 1) return;
  if (std::isfinite(stretchMs) && stretchMs > 0 && scale < 1) stretch_ = stretchMs;
  if (latest_.ms >= 0 && std::fabs(area(latest_.scale) - area(scale)) > 0.02) {
    // A step to a neighbouring scale keeps the distant measurement the slope is read against.
    if (other_.ms < 0 || std::fabs(area(latest_.scale) - area(scale)) >= std::fabs(area(other_.scale) - area(scale)))
      other_ = latest_;
    latest_ = {};
  }
  latest_.scale = scale;
  latest_.recent[latest_.count++ % latest_.recent.size()] = worldMs;
  const std::size_t n = std::min(latest_.count, latest_.recent.size());
  std::array<double, 5> sorted = latest_.recent;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                   sorted.begin() + static_cast<std::ptrdiff_t>(n));
  latest_.ms = sorted[n / 2];
}

double RenderScaleControl::worldAt(float t, double frame) const {
  if (latest_.ms < 0) return frame * area(t) / area(scale_);
  const double all = latest_.ms / area(latest_.scale);
  double perArea = all;
  if (other_.ms >= 0 && std::fabs(area(latest_.scale) - area(other_.scale)) >= kSpread)
    perArea = std::clamp((latest_.ms - other_.ms) / (area(latest_.scale) - area(other_.scale)), 0.0, all);
  return latest_.ms + perArea * (area(t) - area(latest_.scale));
}

void RenderScaleControl::frameTook(double frameMs) {
  if (!std::isfinite(frameMs) || frameMs < 0) return;
  frames_[count_ % kWindow] = frameMs;
  ++count_;
  const std::size_t n = std::min(count_, kWindow);
  if (n < kFirst) return;
  const double frame = median(frames_, n);
  // The frame at another scale: the world's part moves, the stretch comes or goes, the rest stays.
  const double rest = frame - std::min(frame, worldAt(scale_, frame)) - (scale_ < 1 ? stretch_ : 0.0);
  auto cost = [&](float t) { return rest + worldAt(t, frame) + (t < 1 ? stretch_ : 0.0); };
  if (frame > kBudgetMs) {
    calm_ = 0;
    // The largest scale a step or more below whose frame fits, or the floor.
    float target = std::max(floor_, scale_ - kStep);
    while (target - kStep >= floor_ && cost(target) > kBudgetMs) target -= kStep;
    if (cost(target) > kBudgetMs) target = floor_;
    if (scale_ > floor_ && frame - cost(target) >= frame * kWorth) {
      scale_ = target;
      restart();
    } else if (scale_ < 1 && cost(1) <= frame * (1 + kWorth)) {
      // Smaller saves nothing here: the world may as well be sharp, once that holds a while.
      if (++sharp_ >= kCalmFrames) {
        scale_ = 1;
        restart();
      }
    } else {
      sharp_ = 0;
    }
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
