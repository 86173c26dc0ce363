/*
 * Joins two bodies through the physics world. From its first frame on, a joint registers with the
 * physics scene, and make() turns its fields and the current poses into a world joint. While it
 * stays registered, the scene calls make() again when a missing body arrives.
 */
#include "platform/physics/joint.h"

#include "platform/log.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

namespace snow {

void Joint::onFirstFrame() {
  wanted_ = true;
  scene().physics().addJoint(*this);
  make();
}

void Joint::onActivate() {
  if (!wanted_) return;  // its first frame makes it
  scene().physics().addJoint(*this);
  make();
}

void Joint::onDeactivate() {
  if (!scene().hasPhysics()) return;
  unmake();
  scene().physics().removeJoint(*this);
}

void Joint::onDestroyed() { onDeactivate(); }

bool Joint::make() {
  if (id_) return true;
  Rigidbody* own = getComponent<Rigidbody>();
  if (!own) {
    if (!reported_)
      log().error("bad set-up in " + sceneObject().path() + " (" + type().name + "): needs a Rigidbody on its object");
    // Later attempts stay quiet: the scene retries make() on an unmade joint whenever a body is
    // added.
    reported_ = true;
    return false;
  }
  // An empty connectedBody joins the world; a connected body out of the world waits for it.
  Rigidbody* other = connectedBody.get();
  if (!own->hasBody() || (other && !other->hasBody())) return false;
  JointDesc d;
  d.type = jointType();
  d.bodyA = own->id();
  d.bodyB = other ? other->id() : BodyId{};
  d.anchor = transform().transformPoint(anchor);
  d.axis = transform().transformDirection(axis);
  d.useLimits = useLimits;
  d.lowerLimit = minAngle;
  d.upperLimit = maxAngle;
  d.tiltLimit = tiltLimit;
  d.collideConnected = enableCollision;
  id_ = scene().physics().world().createJoint(d);
  return id_.valid();
}

void Joint::unmake() {
  PhysicsWorld& world = scene().physics().world();
  // The world may already have dropped the joint along with one of its bodies.
  if (id_ && world.isValid(id_)) world.destroyJoint(id_);
  id_ = {};
}

}  // namespace snow
