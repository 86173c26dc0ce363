/*
 * Scales linear and angular velocity by 1 - Friction each physics step; Friction 0.1 leaves 0.81
 * after two.
 */
#include "vehicle/FrictionJoint3D.h"

#include "platform/physics/rigidbody.h"

namespace snow {

void FrictionJoint3D::onCreate() { body_ = getComponent<Rigidbody>(); }

void FrictionJoint3D::onPhysicsStep() {
  Rigidbody& b = *body_;
  float keep = 1 - Friction;
  b.setVelocity(b.velocity() * keep);
  b.setAngularVelocity(b.angularVelocity() * keep);
}

}  // namespace snow
