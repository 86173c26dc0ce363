/*
 * Makes a joint in the physics world once its first frame has run and its bodies are there, and
 * makes it again after a body or the joint itself has been away. Being registered with the scene
 * as a link brings a call to linkBodies when a body is added and to bodyLeft when one goes. The
 * distance kind also passes changes of its length on at each physics step.
 */
#include "platform/physics/joint.h"

#include <cmath>

#include "platform/log.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

namespace snow {

void Joint::onFirstFrame() {
  wanted_ = true;
  scene().physics().addLink(*this);
  linkBodies();
}

void Joint::onActivate() {
  if (!wanted_) return;  // its first frame makes it
  scene().physics().addLink(*this);
  linkBodies();
}

void Joint::onDeactivate() {
  if (!scene().hasPhysics()) return;
  unmake();
  scene().physics().removeLink(*this);
}

void Joint::onDestroyed() { onDeactivate(); }

PhysicsWorld* Joint::world() const { return scene().hasPhysics() ? &scene().physics().world() : nullptr; }

bool Joint::linkBodies() {
  if (id_) return true;
  Rigidbody* own = getComponent<Rigidbody>();
  if (!own) {
    if (!reported_)
      log().error("bad set-up in " + sceneObject().path() + " (" + type().name + "): needs a Rigidbody on its object");
    reported_ = true;
    return false;
  }
  // An empty connectedBody joins the world; a connected body out of the world waits for it.
  Rigidbody* other = connectedBody.get();
  // False is no error here: the joint stays registered and is asked again when a body is added.
  if (!own->hasBody() || (other && !other->hasBody())) return false;
  JointDesc d;
  d.kind = jointKind();
  d.bodyA = own->id();
  d.bodyB = other ? other->id() : BodyId{};
  d.anchor = transform().transformPoint(anchor);
  d.axis = transform().transformDirection(axis);
  d.useLimits = useLimits;
  d.lowerLimit = minAngle;
  d.upperLimit = maxAngle;
  d.tiltLimit = tiltLimit;
  d.collideConnected = enableCollision;
  // NaN, infinity and negative values become 0, which means it never breaks.
  d.breakForce = std::isfinite(breakForce) && breakForce > 0 ? breakForce : 0;
  describeTo(d);
  id_ = scene().physics().world().createJoint(d);
  return id_.valid();
}

void Joint::bodyLeft() {
  // Dropping the dead id lets linkBodies make the joint again; with the old one its first test
  // would return true.
  if (id_ && !scene().physics().world().isValid(id_)) id_ = {};
}

void Joint::unmake() {
  PhysicsWorld& w = scene().physics().world();
  if (id_ && w.isValid(id_)) w.destroyJoint(id_);
  id_ = {};
}

Vec3 Joint::currentForce() const {
  PhysicsWorld* w = world();
  return w && id_ ? w->jointForce(id_) : Vec3{};
}

bool Joint::broken() const {
  PhysicsWorld* w = world();
  return w && id_ && w->isBroken(id_);
}

void DistanceJoint::describeTo(JointDesc& d) const {
  Rigidbody* other = connectedBody.get();
  d.anchorB = other ? other->transform().transformPoint(connectedAnchor) : connectedAnchor;
  d.restLength = std::isfinite(restLength) ? restLength : -1;
  d.slack = slack;
  d.maxForce = std::isfinite(maxForce) && maxForce > 0 ? maxForce : 0;
}

void DistanceJoint::onPhysicsStep() {
  PhysicsWorld* w = world();
  if (!w || !id()) return;
  // Made with a measured length: the field shows it.
  if (restLength < 0 && applied_ < 0) restLength = w->restLength(id());
  if (restLength == applied_) return;
  // Refused lengths are noted too: after a 5 is changed to -3, the next step finds both values
  // below 0 and reads the 5 back from the world.
  applied_ = restLength;
  if (std::isfinite(restLength) && restLength >= 0) w->setRestLength(id(), restLength);
  else PhysicsScene::refuse(*this, "restLength", "must be at least 0, got " + formatFloat(restLength));
}

float DistanceJoint::length() const {
  PhysicsWorld* w = world();
  return w && id() ? w->jointLength(id()) : 0;
}

}  // namespace snow
