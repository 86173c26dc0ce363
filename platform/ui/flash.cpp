/*
 * Runs a countdown that drives the opacity of the object's graphic. Play fills left_ and activates
 * the object; onFrame drains it, and deactivates the object at zero.
 */
#include "platform/ui/flash.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"

namespace snow {

void Flash::describe(ClassBuilder<Flash>& b) {
  b.field("duration", &Flash::duration)
      .field("peak", &Flash::peak)
      .operation("Play", &Flash::Play)
      .value("left", [](const Flash& f) { return f.left(); });
}

void Flash::Play() {
  // A negative or non-finite duration counts as 0, which starts no flash.
  left_ = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
  if (left_ <= 0) return;
  sceneObject().setActive(true);
  show(clamp01(peak));
}

void Flash::onFrame() {
  if (left_ <= 0) return;
  // Real time: purchases happen on menus that may stop game time.
  left_ -= time().unscaledDeltaTime();
  if (left_ <= 0) {
    left_ = 0;
    sceneObject().setActive(false);
    return;
  }
  float t = left_ / duration;
  // Squaring makes the fade quick at first and slow at the end: halfway, a peak of 0.85 is down to
  // 0.2125.
  show(clamp01(peak) * t * t);
}

void Flash::show(float alpha) {
  if (Graphic* g = sceneObject().getComponent<Graphic>()) g->color.a = std::isfinite(alpha) ? alpha : 0.0f;
}

}  // namespace snow
