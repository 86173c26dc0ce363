// Joints between bodies, or a body and the world.
#include "platform/physics/world_impl.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>

namespace snow {
namespace {
// Solver passes over a limited ball joint's rows: two bodies and three to five rows settle in
// two (a trailer's hitch opens by millimetres at most, folding or braking hard); the world's
// default ten are for stacks of contacts.
constexpr int kHitchIterations = 2;
}  // namespace

void PhysicsWorld::Impl::refreshJointFrames(JointRec& j) {
  const BodyRec* a = bodies.get(j.bodyA);
  const BodyRec* b = bodies.get(j.bodyB);
  btTransform fa = translation(-a->com) * j.frameA;
  btTransform fb = b ? translation(-b->com) * j.frameB : j.frameB;
  switch (j.type) {
    case JointType::Ball: {
      if (j.limited) {
        static_cast<btGeneric6DofConstraint*>(j.constraint.get())->setFrames(fa, fb);
        break;
      }
      auto* p = static_cast<btPoint2PointConstraint*>(j.constraint.get());
      p->setPivotA(fa.getOrigin());
      p->setPivotB(fb.getOrigin());
      break;
    }
    case JointType::Hinge: static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(fa, fb); break;
    case JointType::Fixed: static_cast<btFixedConstraint*>(j.constraint.get())->setFrames(fa, fb); break;
  }
}

void PhysicsWorld::Impl::removeJoint(JointId id) {
  JointRec* j = joints.get(id);
  if (!j) return;
  world->removeConstraint(j->constraint.get());
  for (BodyId owner : {j->bodyA, j->bodyB}) {
    if (BodyRec* b = bodies.get(owner)) std::erase(b->joints, id);
  }
  joints.remove(id);
}

JointId PhysicsWorld::createJoint(const JointDesc& d) {
  Impl& w = *impl_;
  BodyRec* a = w.bodies.get(d.bodyA);
  if (!a) {
    w.warnBody(d.bodyA, "createJoint", "no such body");
    return {};
  }
  BodyRec* b = nullptr;
  if (d.bodyB.valid()) {
    b = w.bodies.get(d.bodyB);
    if (!b || d.bodyB == d.bodyA) {
      w.warnBody(d.bodyA, "createJoint", "the second body does not exist or is the first one");
      return {};
    }
  }
  if (!isFinite(d.anchor) || !isFinite(d.axis) || !isFinite(d.lowerLimit) || !isFinite(d.upperLimit) ||
      !isFinite(d.tiltLimit)) {
    w.warnBody(d.bodyA, "createJoint", Impl::kNotFinite);
    return {};
  }
  Vec3 axis = d.axis.normalized();
  if (d.type == JointType::Hinge && axis.lengthSquared() == 0) {
    w.warnBody(d.bodyA, "createJoint", "a hinge needs a non-zero axis");
    return {};
  }
  bool limitedBall = d.type == JointType::Ball && d.useLimits;
  if (limitedBall &&
      (axis.lengthSquared() == 0 || d.tiltLimit < 0 || d.tiltLimit > 90 || d.lowerLimit > d.upperLimit)) {
    w.warnBody(d.bodyA, "createJoint",
               "a limited ball joint needs a non-zero axis, lower <= upper and a tilt of 0..90 deg");
    return {};
  }
  // A world frame at the anchor; for hinges its Z is the axis (Bullet's hinge axis), for
  // limited ball joints its X (the six-axis constraint's free-turning first axis).
  btMatrix3x3 basis = btMatrix3x3::getIdentity();
  if (d.type == JointType::Hinge) {
    btVector3 z = toBt(axis), x, y;
    btPlaneSpace1(z, x, y);
    basis = btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  } else if (limitedBall) {
    btVector3 x = toBt(axis), y, z;
    btPlaneSpace1(x, y, z);
    basis = btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  }
  btTransform worldFrame(basis, toBt(d.anchor));
  JointRec rec;
  rec.type = d.type;
  rec.bodyA = d.bodyA;
  rec.bodyB = d.bodyB;
  rec.frameA = w.originTransform(*a).inverse() * worldFrame;
  rec.frameB = b ? w.originTransform(*b).inverse() * worldFrame : worldFrame;
  btRigidBody& ra = *a->rigid;
  btRigidBody& rb = b ? *b->rigid : *w.anchor;
  btTransform fa = translation(-a->com) * rec.frameA;
  btTransform fb = b ? translation(-b->com) * rec.frameB : rec.frameB;
  switch (d.type) {
    case JointType::Ball:
      if (limitedBall) {
        // The six-axis constraint that adds a row for a turn only while it is at its limit: a
        // trailer swinging freely inside its limits costs a plain ball joint's three rows.
        auto six = std::make_unique<btGeneric6DofConstraint>(ra, rb, fa, fb, true);
        six->setLinearLowerLimit(btVector3(0, 0, 0));
        six->setLinearUpperLimit(btVector3(0, 0, 0));
        float tilt = d.tiltLimit * kDeg2Rad;
        six->setAngularLowerLimit(btVector3(d.lowerLimit * kDeg2Rad, -tilt, -tilt));
        six->setAngularUpperLimit(btVector3(d.upperLimit * kDeg2Rad, tilt, tilt));
        six->setOverrideNumSolverIterations(kHitchIterations);
        rec.limited = true;
        rec.constraint = std::move(six);
      } else {
        rec.constraint = std::make_unique<btPoint2PointConstraint>(ra, rb, fa.getOrigin(), fb.getOrigin());
      }
      break;
    case JointType::Hinge: {
      auto hinge = std::make_unique<btHingeConstraint>(ra, rb, fa, fb, false);
      if (d.useLimits) hinge->setLimit(d.lowerLimit * kDeg2Rad, d.upperLimit * kDeg2Rad);
      rec.constraint = std::move(hinge);
      break;
    }
    case JointType::Fixed: rec.constraint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb); break;
  }
  JointId id = w.joints.add(std::move(rec));
  JointRec& j = *w.joints.get(id);
  w.world->addConstraint(j.constraint.get(), !d.collideConnected);
  a->joints.push_back(id);
  if (b) b->joints.push_back(id);
  ra.activate(true);
  if (b && b->type != BodyType::Static) rb.activate(true);
  return id;
}

void PhysicsWorld::destroyJoint(JointId id) {
  if (!impl_->joints.contains(id))
    return impl_->warn(kJointSubject, id.index, id.generation, "destroyJoint", Impl::describe("joint", id),
                       "no such joint");
  impl_->removeJoint(id);
}
bool PhysicsWorld::isValid(JointId id) const { return impl_->joints.contains(id); }

}  // namespace snow
