/*
 * Lights the drive display and lets it fade. WakeElements picks colours from direction and column
 * and wakes the elements; each element then dims itself frame by frame and switches its object off
 * once transparent.
 */
#include "vehicle/CarUIPool.h"

#include "platform/time.h"

namespace snow {

void CarUIElement::describe(ClassBuilder<CarUIElement>& b) {
  b.field("_me", &CarUIElement::_me).field("_mc", &CarUIElement::_mc);
}

// Replaces the alpha too, so waking an element in mid-fade starts its fade over.
void CarUIElement::wake(Color c) {
  _mc = c;
  _me->color = c;
  sceneObject().setActive(true);
}

void CarUIElement::onFrame() {
  if (_mc.a > 0) {
    // Alpha drops by 1 every 6 s, so a colour starting at alpha 0.5 is gone after 3 s.
    _mc.a -= time().deltaTime() / 6;
    _me->color = _mc;
  } else {
    sceneObject().setActive(false);
  }
}

void CarUIPool::describe(ClassBuilder<CarUIPool>& b) {
  b.field("forward", &CarUIPool::forward)
      .field("backward", &CarUIPool::backward)
      .field("empty", &CarUIPool::empty)
      .field("FrontAxle", &CarUIPool::FrontAxle)
      .field("BackAxle", &CarUIPool::BackAxle)
      .field("extras", &CarUIPool::extras)
      .field("directionUI", &CarUIPool::directionUI)
      .operation("WakeElements", &CarUIPool::WakeElements);
}

void CarUIPool::WakeElements(int direction, int column) {
  Color chosen = direction == -1 ? backward : direction == 1 ? forward : empty;
  Transform& arrow = directionUI->transform();
  if (direction == -1) {
    arrow.setLocalEulerAngles({0, 0, 180});
    directionUI->wake(backward);
  } else if (direction == 1) {
    arrow.setLocalEulerAngles({0, 0, 0});
    directionUI->wake(forward);
  } else {
    arrow.setLocalEulerAngles({0, 0, 0});  // an earlier arrow keeps fading out
  }
  switch (column) {
    case 0:
      BackAxle->wake(empty);
      FrontAxle->wake(empty);
      break;
    case 1:
      BackAxle->wake(chosen);
      FrontAxle->wake(empty);
      break;
    // Columns 2 and 3 both land here; they differ only in the extras, which light for 3.
    default:
      BackAxle->wake(chosen);
      FrontAxle->wake(chosen);
      break;
  }
  for (auto& e : extras) e->wake(column == 3 ? chosen : empty);
}

}  // namespace snow
