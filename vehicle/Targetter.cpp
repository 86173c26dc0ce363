/*
 * Projects the world object through the main camera each frame and moves the screen element to the
 * matching canvas point.
 */
#include "vehicle/Targetter.h"

#include "platform/render/camera.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

void Targetter::describe(ClassBuilder<Targetter>& b) {
  b.field("WorldObject", &Targetter::WorldObject, rule::required())
      .field("UI_Element", &Targetter::UI_Element, rule::required())
      .field("CanvasRect", &Targetter::CanvasRect);
}

void Targetter::onFrame() {
  // Looked up again each frame, which replaces a value set beforehand.
  CanvasRect = transform().root()->asRect();
  const RectTransform& canvas = need(CanvasRect, "CanvasRect");
  Camera* cam = Camera::main(scene());
  if (!cam) throw NullReferenceError("no main camera");
  const Vec3 p = cam->worldToViewport(need(WorldObject, "WorldObject").transform().position());
  const Vec2 size = canvas.size();
  // Viewport positions start at a corner, anchored ones here at the canvas centre, hence the half
  // size: 0.75 on an 800 wide canvas gives 200.
  need(UI_Element, "UI_Element").setAnchoredPosition({p.x * size.x - size.x * 0.5f, p.y * size.y - size.y * 0.5f});
}

}  // namespace snow
