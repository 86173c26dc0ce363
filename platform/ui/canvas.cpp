#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/scene_object.h"
#include "platform/ui/graphic.h"

namespace snow {

void Canvas::describe(ClassBuilder<Canvas>& b) {
  b.field("sortingOrder", &Canvas::sortingOrder)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("renderMode", &Canvas::renderMode, {"ScreenSpaceOverlay", "WorldSpace"});
}

namespace {

// `frame`: the world canvas whose units the items are in; none, the screen's pixels.
void addGraphics(const SceneObject& object, const Transform* frame, std::vector<UiItem>& out) {
  if (!object.activeInHierarchy()) return;
  if (const RectTransform* rt = object.rectTransform()) {
    const UiPlacement place(*rt, frame);
    for (const auto& c : object.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (const auto* g = dynamic_cast<const Graphic*>(c.get())) g->addUiItems(place, out);
    }
  }
  for (const Transform* child : object.transform().children()) addGraphics(child->sceneObject(), frame, out);
}

}  // namespace

void Canvas::fillUi(std::vector<UiItem>& items) const {
  // A canvas inside another is drawn as part of the root's tree.
  if (transform().parent() || renderMode == RenderMode::WorldSpace) return;
  addGraphics(sceneObject(), nullptr, items);
}

void Canvas::fillWorldUi(RenderList::WorldUi& batch) const {
  if (transform().parent() || renderMode != RenderMode::WorldSpace) return;
  batch.placement = Mat4::trs(transform().position(), transform().rotation(), transform().lossyScale());
  addGraphics(sceneObject(), &transform(), batch.items);
}

void Canvas::layOut(Vec2 screen) {
  RectTransform* rt = sceneObject().rectTransform();
  // Only a root canvas on the screen follows the screen.
  if (!rt || rt->parent() || renderMode == RenderMode::WorldSpace) return;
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
