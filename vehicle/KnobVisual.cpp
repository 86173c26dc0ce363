#include "vehicle/KnobVisual.h"

#include <cmath>

#include "platform/time.h"

namespace snow {

void KnobVisual::onFrame() {
  // Past a factor of 1 the lerp overshoots: from 0.1 s frames on it would swing for ever and
  // grow without bound beyond; at most it lands on the knob.
  float k = 20 * time().deltaTime();
  k = std::isfinite(k) ? clamp01(k) : 1.0f;
  transform().setPosition(lerp(transform().position(), Knob->position(), k));
}

}  // namespace snow
