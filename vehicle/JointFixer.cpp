/*
 * Captures the local rotation on activation while _angle is zero and restores it on deactivation.
 */
#include "vehicle/JointFixer.h"

#include "platform/scene_object.h"

namespace snow {

void JointFixer::onActivate() {
  if (_angle == Vec3{}) _angle = transform().localEulerAngles();
}

void JointFixer::onDeactivate() { transform().setLocalEulerAngles(_angle); }

}  // namespace snow
