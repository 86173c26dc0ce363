/*
 * Maps a rectangle's local points to drawing coordinates and builds draw items from them. The
 * constructor takes the transform's values once, so a placement does not follow later moves. quad
 * sends unit-square points through operator(), and texturedQuad then completes the item that quad
 * appended.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/transform.h"

namespace snow {

UiPlacement::UiPlacement(const RectTransform& rect, const Transform* frame)
    : position_(rect.position()), rotation_(rect.rotation()), scale_(rect.lossyScale()), size_(rect.size()) {
  if (frame) {
    position_ = frame->inverseTransformPoint(position_);
    rotation_ = frame->rotation().inverse() * rotation_;
    const Vec3 f = frame->lossyScale();
    // A canvas scaled to zero on an axis gives 0 there instead of an infinite or NaN scale.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    scale_ = {div(scale_.x, f.x), div(scale_.y, f.y), div(scale_.z, f.z)};
  }
  const Vec2 pivot = rect.pivot();
  // Local points are measured from the pivot: a 100 by 50 rectangle with its pivot at the centre
  // has its corner at (-50, -25).
  corner_ = {-pivot.x * size_.x, -pivot.y * size_.y};
}

Vec2 UiPlacement::operator()(Vec2 local) const {
  Vec3 w = position_ + rotation_ * scale_.scaled({local.x, local.y, 0});
  return {w.x, w.y};
}

bool UiPlacement::screenAligned() const {
  // A unit quaternion with x, y and z near zero is no rotation at all, so a turn about any axis
  // fails this.
  return std::fabs(rotation_.x) < 1e-6f && std::fabs(rotation_.y) < 1e-6f && std::fabs(rotation_.z) < 1e-6f;
}

void UiPlacement::quad(const std::vector<Vec2>& unit, Color c, bool whole, std::vector<UiItem>& out) const {
  UiItem item;
  const float x0 = corner_.x, y0 = corner_.y;
  for (Vec2 u : unit) item.triangles.push_back({(*this)({x0 + u.x * size_.x, y0 + u.y * size_.y}), c});
  item.opaque = c.a >= 1;
  if (whole && screenAligned()) {
    // A negative scale swaps the corners, hence the min and max below.
    Vec2 a = (*this)({x0, y0}), b = (*this)({x0 + size_.x, y0 + size_.y});
    item.isRect = true;
    item.rect[0] = std::min(a.x, b.x);
    item.rect[1] = std::min(a.y, b.y);
    item.rect[2] = std::max(a.x, b.x);
    item.rect[3] = std::max(a.y, b.y);
  }
  out.push_back(std::move(item));
}

void UiPlacement::texturedQuad(const Texture& texture, Vec2 uvPosition, Vec2 uvSize, Color c,
                               std::vector<UiItem>& out) const {
  quad(wholeRect(), c, true, out);
  UiItem& item = out.back();
  item.texture = &texture;
  // Its texels may be see-through whatever the colour says.
  item.opaque = false;
  // quad built the triangles from this same list in the same order, so index i is the same vertex
  // in both.
  const std::vector<Vec2>& unit = wholeRect();
  for (std::size_t i = 0; i < unit.size(); ++i)
    item.triangles[i].uv = {uvPosition.x + unit[i].x * uvSize.x, uvPosition.y + unit[i].y * uvSize.y};
}

const std::vector<Vec2>& UiPlacement::wholeRect() {
  static const std::vector<Vec2> kWhole = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  return kWhole;
}

}  // namespace snow
