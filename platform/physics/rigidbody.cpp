/*
 * Ties a scene object's rigid body settings to a simulated body in the physics world. Activation
 * hands the component to the physics scene and deactivation takes it out again; in between, id_ is
 * the handle through which calls reach the world. While id_ is empty, getters fall back to fields,
 * the transform or zero, and setters still store what has a field. Setters for such settings write
 * the field, its twin in applied_ and then the world, so the three stay in step.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physical_limits.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene.h"

namespace snow {

void Rigidbody::describe(ClassBuilder<Rigidbody>& b) {
  b.field("mass", &Rigidbody::mass, rule::maximum(limits::kMaxMass))
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("centerOfMass", &Rigidbody::centerOfMassField)
      .field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass)
      .value("speed", [](const Rigidbody& r) { return r.velocity().length(); })
      .check([](const Rigidbody& r, std::vector<FieldProblem>& problems) {
        // Written as a negated comparison so that NaN is reported along with zero and negative
        // masses.
        if (!(r.mass > 0)) problems.push_back({"mass", "mass " + formatFloat(r.mass) + " must be more than 0 kg"});
      });
}

// The body itself is made on activation, which follows creation at once when the object is
// active: an inactive one must not sit in the world.
void Rigidbody::onCreate() {}
void Rigidbody::onActivate() { physicsScene().addBody(*this); }
void Rigidbody::onDeactivate() {
  // Asks first, because a scene without physics has no body to remove.
  if (scene().hasPhysics()) physicsScene().removeBody(*this);
}
void Rigidbody::onDestroyed() { onDeactivate(); }

PhysicsScene& Rigidbody::physicsScene() const { return scene().physics(); }

Vec3 Rigidbody::velocity() const { return id_ ? physicsScene().world().linearVelocity(id_) : Vec3{}; }
void Rigidbody::setVelocity(Vec3 v) {
  // Velocity has no field behind it, so without a body the value is dropped.
  if (id_) physicsScene().world().setLinearVelocity(id_, v);
}
Vec3 Rigidbody::angularVelocity() const { return id_ ? physicsScene().world().angularVelocity(id_) : Vec3{}; }
void Rigidbody::setAngularVelocity(Vec3 v) {
  if (id_) physicsScene().world().setAngularVelocity(id_, v);
}
Vec3 Rigidbody::position() const { return id_ ? physicsScene().world().position(id_) : transform().position(); }
Quat Rigidbody::rotation() const { return id_ ? physicsScene().world().rotation(id_) : transform().rotation(); }

void Rigidbody::setPosition(Vec3 p) {
  transform().setPosition(p);
  if (!id_) return;
  physicsScene().world().setPosition(id_, p);
  // Remembers what the transform reports back rather than p, so any rounding on the way through it
  // is included.
  seenPosition_ = transform().position();
}

void Rigidbody::setRotation(Quat q) {
  transform().setRotation(q);
  if (!id_) return;
  physicsScene().world().setRotation(id_, q);
  seenRotation_ = transform().rotation();
}

void Rigidbody::movePosition(Vec3 p) {
  // Only a kinematic body waits for its target; anything else jumps there at once. A second call
  // before the target is used replaces the first.
  if (!id_ || !isKinematic) return setPosition(p);
  hasKinematicTarget_ = true;
  kinematicTarget_ = p;
}

void Rigidbody::setMass(float kg) {
  mass = kg;
  applied_.mass = kg;
  // The field keeps kg as given, while the world gets what positive() returns for it, so the two
  // can differ.
  if (id_) physicsScene().world().setMass(id_, PhysicsScene::positive(*this, "mass", kg, PhysicsScene::kMinMass));
}

void Rigidbody::setKinematic(bool kinematic) {
  isKinematic = kinematic;
  applied_.isKinematic = kinematic;
  if (id_) physicsScene().world().setKinematic(id_, kinematic);
}

void Rigidbody::setUseGravity(bool use) {
  useGravity = use;
  applied_.useGravity = use;
  if (id_) physicsScene().world().setUseGravity(id_, use);
}

void Rigidbody::setFreezeRotation(bool freeze) {
  freezeRotation = freeze;
  applied_.freezeRotation = freeze;
  // All three axes or none; this component offers no lock on a single axis.
  if (id_) physicsScene().world().setFrozenRotation(id_, freeze ? AxisLock::all() : AxisLock{});
}

// Asks the world first, since an automatic centre follows the colliders and need not match the
// field.
Vec3 Rigidbody::centerOfMass() const { return id_ ? physicsScene().world().centerOfMass(id_) : centerOfMassField; }

void Rigidbody::setCenterOfMass(Vec3 local) {
  centerOfMassField = local;
  // An explicit centre ends automatic mode; left on, it would contradict the point just set.
  automaticCenterOfMass = false;
  applied_.centerOfMass = local;
  applied_.automaticCenterOfMass = false;
  if (id_) physicsScene().world().setCenterOfMass(id_, local);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  // Without a body the field is taken through the transform: an unrotated, unscaled object at (0,
  // 2, 0) with centre (0, -0.5, 0) gives (0, 1.5, 0).
  return id_ ? physicsScene().world().worldCenterOfMass(id_) : transform().transformPoint(centerOfMassField);
}

void Rigidbody::addForce(Vec3 force) {
  // Forces and impulses given while there is no body are lost, not queued for activation.
  if (id_) physicsScene().world().addForce(id_, force);
}
void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
  if (id_) physicsScene().world().addForceAtPoint(id_, force, worldPoint);
}
void Rigidbody::addTorque(Vec3 torque) {
  if (id_) physicsScene().world().addTorque(id_, torque);
}
void Rigidbody::addImpulse(Vec3 impulse) {
  if (id_) physicsScene().world().addImpulse(id_, impulse);
}
Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  return id_ ? physicsScene().world().pointVelocity(id_, worldPoint) : Vec3{};
}

}  // namespace snow
