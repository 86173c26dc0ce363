/*
 * Holds a wheel's settings and commands and passes the commands to the physics world. Activation
 * registers the wheel with the scene's physics, which fills in `id_`, `owner_` and `registered_`
 * as a friend. Torque and steering are stored here first and forwarded only while `id_` is set, so
 * they can be given before the wheel exists in the world. Readings come from the world, or from
 * the stored values when there is no wheel.
 */
#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physical_limits.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

namespace snow {

void WheelCollider::describe(ClassBuilder<WheelCollider>& b) {
  b.field("radius", &WheelCollider::radius, rule::maximum(limits::kMaxWheelRadius))
      .check([](const WheelCollider& w, std::vector<FieldProblem>& problems) {
        // The negated test also catches NaN.
        if (!(w.radius > 0))
          problems.push_back({"radius", "wheel radius " + formatFloat(w.radius) + " must be more than 0 m"});
      })
      .field("suspensionDistance", &WheelCollider::suspensionDistance, rule::range(0, limits::kMaxSuspensionTravel))
      .field("wheelMass", &WheelCollider::wheelMass, rule::maximum(limits::kMaxWheelMass))
      .field("spring", &WheelCollider::spring)
      .field("damper", &WheelCollider::damper)
      .field("forwardStiffness", &WheelCollider::forwardStiffness)
      .field("sidewaysStiffness", &WheelCollider::sidewaysStiffness)
      .operation("setMotorTorque", &WheelCollider::setMotorTorque)
      .operation("setBrakeTorque", &WheelCollider::setBrakeTorque)
      .operation("setSteerAngle", &WheelCollider::setSteerAngle)
      .value("rpm", [](const WheelCollider& w) { return w.rpm(); })
      .value("isGrounded", [](const WheelCollider& w) { return w.isGrounded(); });
}

void WheelCollider::onCreate() {}
void WheelCollider::onActivate() { scene().physics().addWheel(*this); }
void WheelCollider::onDeactivate() {
  // Makes a repeated call harmless, as when `onDestroyed` follows a deactivation.
  if (registered_) scene().physics().removeWheel(*this);
}
void WheelCollider::onDestroyed() { onDeactivate(); }

void WheelCollider::setMotorTorque(float t) {
  motorTorque_ = t;
  if (id_) scene().physics().world().setMotorTorque(id_, t);
}

void WheelCollider::setBrakeTorque(float t) {
  // Negative torque becomes 0, but a non-finite value is passed on unchanged: std::max(0.0f, NaN)
  // would quietly turn it into 0.
  brakeTorque_ = std::isfinite(t) ? std::max(0.0f, t) : t;
  if (id_) scene().physics().world().setBrakeTorque(id_, brakeTorque_);
}

void WheelCollider::setSteerAngle(float deg) {
  steerAngle_ = deg;
  if (id_) scene().physics().world().setSteerAngle(id_, deg);
}

WheelState WheelCollider::state() const {
  // With no wheel in the world, the pose is the transform's own, the top of the suspension, and
  // the commands are echoed back.
  if (!id_) {
    WheelState s;
    s.center = transform().position();
    s.rotation = transform().rotation();
    s.motorTorque = motorTorque_;
    s.brakeTorque = brakeTorque_;
    s.steerAngle = steerAngle_;
    return s;
  }
  return scene().physics().world().wheelState(id_);
}

void WheelCollider::worldPose(Vec3& position, Quat& rotation) const {
  WheelState s = state();
  position = s.center;
  rotation = s.rotation;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  // Once registered, the stored owner is the answer; before that, the nearest body at or above
  // this object that is live in the world is looked up.
  if (registered_) return owner_;
  for (Transform* t = &transform(); t; t = t->parent())
    for (Rigidbody* rb : t->sceneObject().getComponents<Rigidbody>())
      if (rb->hasBody()) return rb;
  return nullptr;
}

}  // namespace snow
