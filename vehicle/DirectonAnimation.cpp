/*
 * Passes the fill image and timer to stepFillHint each frame and restarts the pause when it
 * returns true; at kRate 4 a full sweep takes 0.25 s.
 */
#include "vehicle/DirectonAnimation.h"

#include "platform/time.h"
#include "platform/ui/image.h"
#include "vehicle/fill_hint.h"

namespace snow {

void DirectonAnimation::describe(ClassBuilder<DirectonAnimation>& b) {
  b.field("_gas", &DirectonAnimation::_gas, rule::required())
      .field("timer", &DirectonAnimation::timer)
      .field("_animed", &DirectonAnimation::_animed);
}

void DirectonAnimation::onFrame() {
  if (stepFillHint(need(_gas, "_gas"), timer, time().deltaTime(), kRate)) timer = kPause;
}

}  // namespace snow
