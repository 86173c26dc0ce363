/*
 * Move only picks the target end and switches the component on; each frame then slides the panel
 * until arrival switches it off.
 */
#include "garage/MenuElementMover.h"

#include "garage/menu_motion.h"
#include "platform/time.h"

namespace snow {

void MenuElementMover::describe(ClassBuilder<MenuElementMover>& b) {
  b.field("Rect", &MenuElementMover::Rect)
      .field("OpenPos", &MenuElementMover::OpenPos)
      .field("ClosePos", &MenuElementMover::ClosePos)
      .field("closing", &MenuElementMover::closing)
      .field("lerper", &MenuElementMover::lerper)
      .field("speed", &MenuElementMover::speed)
      .operation("Move", &MenuElementMover::Move);
}

void MenuElementMover::Move(bool stat) {
  // The lerper keeps its value, so a call made mid-slide turns the panel round from where it is.
  closing = stat;
  setEnabled(true);
}

void MenuElementMover::onFrame() {
  bool arrived = stepLerper(lerper, closing, time().deltaTime() * speed);
  Rect->setAnchoredPosition(lerpVec2(OpenPos, ClosePos, lerper));
  if (arrived) setEnabled(false);
}

}  // namespace snow
