#include "vehicle/KnobVisual.h"

#include "platform/time.h"

namespace snow {

void KnobVisual::onFrame() {
  transform().setPosition(lerp(transform().position(), Knob->position(), 20 * time().deltaTime()));
}

}  // namespace snow
