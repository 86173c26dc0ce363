#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/scene_object.h"

namespace snow {

void Canvas::describe(ClassBuilder<Canvas>& b) {
  b.field("sortingOrder", &Canvas::sortingOrder)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void Canvas::layOut(Vec2 screen) {
  RectTransform* rt = sceneObject().rectTransform();
  if (!rt || rt->parent()) return;  // only a root canvas follows the screen
  float s = 1;
  if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    s = std::exp2(lw + (lh - lw) * clamp01(matchWidthOrHeight));
  }
  const Vec3 scale{s, s, 1}, position{screen.x / 2, screen.y / 2, 0};
  const Vec2 pivot{0.5f, 0.5f}, size{screen.x / s, screen.y / s};
  // Laying out walks every rect below: only when the screen or the canvas changed.
  if (rt->localScale() == scale && rt->pivot() == pivot && rt->sizeDelta() == size && rt->localPosition() == position)
    return;
  ++layouts_;
  rt->setLocalScale(scale);
  rt->setPivot(pivot);
  rt->setSizeDelta(size);
  rt->setLocalPosition(position);
}

}  // namespace snow
