/*
 * Turns touches, the mouse and an on-screen joystick into input axes. Each frame it follows one
 * finger that went down on the right half of the screen and writes its movement to the look axes,
 * then copies the joystick to the walk axes. While work is off, onFrame writes nothing.
 * JoyMovement is a separate path, called from outside, that sets Walk and Strafe.
 */
#include "vehicle/TouchInputLook.h"

#include <sstream>

#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "vehicle/JoystickUI.h"

namespace snow {

void TouchInputLook::describe(ClassBuilder<TouchInputLook>& b) {
  b.field("deltapos", &TouchInputLook::deltapos)
      .field("currentpos", &TouchInputLook::currentpos)
      .field("lastpos", &TouchInputLook::lastpos)
      .field("sens", &TouchInputLook::sens)
      .field("work", &TouchInputLook::work)
      .field("mouse", &TouchInputLook::mouse)
      .field("_joy", &TouchInputLook::_joy)
      .field("fingerid", &TouchInputLook::fingerid)
      .field("touching", &TouchInputLook::touching)
      .operation("touchClear", &TouchInputLook::touchClear)
      .operation("JoyMovement", &TouchInputLook::joyMovementText);
}

void TouchInputLook::joyMovementText(std::string xy) {
  std::istringstream in(xy);
  Vec2 v;
  in >> v.x >> v.y;
  // "0.5 -1" gives both values; if either number fails to parse, both become zero.
  JoyMovement(in ? v : Vec2{});
}

void TouchInputLook::touchClear() {
  engine().input().setAxis("yRot", 0, false);
  engine().input().setAxis("xRot", 0, false);
}

void TouchInputLook::JoyMovement(Vec2 v) {
  engine().input().setAxis("Walk", v.x);
  engine().input().setAxis("Strafe", v.y);
}

void TouchInputLook::onFirstFrame() { mouse = false; }

void TouchInputLook::onFrame() {
  if (!work) return;
  Input& in = engine().input();
  const int half = engine().device().screenWidth / 2;
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.touch(i);
    // The touching flag keeps a second finger from taking over the look.
    if (t.phase == Touch::Phase::Began && !touching && t.position.x > static_cast<float>(half)) {
      touching = true;
      fingerid = t.id;
      // Both start at the touch point, so the first delta is zero instead of a jump.
      currentpos = lastpos = t.position;
    }
    if (t.id != fingerid) continue;
    bool onRight = t.position.x > static_cast<float>(half);
    // Stationary counts too: a resting finger gets a delta of zero rather than repeating its last
    // movement.
    if ((t.phase == Touch::Phase::Moved || t.phase == Touch::Phase::Stationary) && onRight) {
      currentpos = t.position;
      deltapos = currentpos - lastpos;
      lastpos = currentpos;
    } else if (t.phase == Touch::Phase::Ended) {
      deltapos = {0, 0};
      touching = false;
    } else if (t.position.x < static_cast<float>(half)) {
      deltapos = {0, 0};
      touching = false;
    }
  }
  // Pixels times sensitivity: an amount for this frame, not a level, so it is not clamped.
  in.setAxis("yRot", deltapos.x * sens.y, false);
  // The pairs cross: a sideways drag turns about y and is scaled by sens.y, an upright one about x
  // by sens.x.
  in.setAxis("xRot", deltapos.y * sens.x, false);
  if (mouse) {
    // Replaces the touch values written just above, so this must come after them.
    in.setAxis("yRot", in.axis("Mouse X"), false);
    in.setAxis("xRot", in.axis("Mouse Y"), false);
  }
  Vec2 walk = _joy ? _joy->sonuc() : Vec2{};
  in.setAxis("yWalk", walk.y);
  in.setAxis("xWalk", walk.x);
}

}  // namespace snow
