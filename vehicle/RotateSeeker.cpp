/*
 * Turns the given transform, or its own when none is set, by a small step each frame.
 */
#include "vehicle/RotateSeeker.h"

#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void RotateSeeker::onFrame() {
  if (!trans) trans = &transform();
  trans->setRotation(Quat::angleAxis(Speed * time().deltaTime(), Vec3::up()) * trans->rotation());
}

}  // namespace snow
