/*
 * Resizes a panel by a factor that runs between its two ends. Move sets the direction and enables
 * the component. Frames then step and apply the factor until arrival, which disables the component
 * again.
 */
#include "garage/MenuStrecher.h"

#include "garage/menu_motion.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {

void MenuStrecher::describe(ClassBuilder<MenuStrecher>& b) {
  b.field("Rect", &MenuStrecher::Rect)
      .field("OpenSize", &MenuStrecher::OpenSize)
      .field("CloseSize", &MenuStrecher::CloseSize)
      .field("closing", &MenuStrecher::closing)
      .field("lerper", &MenuStrecher::lerper)
      .field("speed", &MenuStrecher::speed)
      .field("myText", &MenuStrecher::myText)
      .operation("Move", &MenuStrecher::Move);
}

void MenuStrecher::Move(bool stat) {
  closing = stat;
  if (stat && myText) myText->setActive(false);
  setEnabled(true);
}

void MenuStrecher::onFrame() {
  bool arrived = stepLerper(lerper, closing, time().deltaTime() * speed);
  Rect->setSizeDelta(lerpVec2(OpenSize, CloseSize, lerper));
  // Arrival is reported one frame after the factor passes its end, so the full size has already
  // been placed by then.
  if (!arrived) return;
  if (!closing && myText) myText->setActive(true);
  setEnabled(false);
}

}  // namespace snow
