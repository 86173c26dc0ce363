/*
 * Moves its object up and down between its starting height and totalPush above it.
 */
#include "garage/MenuPiston.h"

#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void MenuPiston::describe(ClassBuilder<MenuPiston>& b) {
  b.field("totalPush", &MenuPiston::totalPush)
      .field("speed", &MenuPiston::speed)
      .field("_pos", &MenuPiston::_pos)
      .field("_push", &MenuPiston::_push)
      .field("_sp", &MenuPiston::_sp);
}

void MenuPiston::onFirstFrame() {
  _pos = transform().position();
  _sp = _pos.y;
}

void MenuPiston::onFrame() {
  // Computed from the clock, not summed per frame: with speed 2 and totalPush 10, one rise takes 5
  // seconds.
  _push = pingPong(static_cast<float>(time().time()) * speed, totalPush);
  transform().setPosition({_pos.x, _sp + _push, _pos.z});
}

}  // namespace snow
