#include "vehicle/JointFixer.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene_object.h"

namespace snow {

void JointFixer::onActivate() {
  if (_angle == Vec3{}) _angle = transform().localEulerAngles();
}

void JointFixer::onDeactivate() { transform().setLocalEulerAngles(_angle); }

void FrictionJoint3D::onCreate() { body_ = getComponent<Rigidbody>(); }

void FrictionJoint3D::onPhysicsStep() {
  Rigidbody& b = *body_;
  float keep = 1 - Friction;
  b.setVelocity(b.velocity() * keep);
  b.setAngularVelocity(b.angularVelocity() * keep);
}

}  // namespace snow
