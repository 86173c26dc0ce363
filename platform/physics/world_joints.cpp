// Joints between bodies, or a body and the world: the registry of kinds and what they share.
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>

#include "platform/in_quotes.h"
#include "platform/physics/world_impl.h"

namespace snow {
namespace {

// Solver passes over a limited ball joint's rows: two bodies and three to five rows settle in
// two (a trailer's hitch opens by millimetres at most, folding or braking hard); the world's
// default ten are for stacks of contacts.
constexpr int kHitchIterations = 2;

// A world frame whose `column` axis is `axis` (normalised by the caller's check).
btMatrix3x3 frameAlong(Vec3 axis, int column) {
  // btPlaneSpace1 fills p and q so that a, p, q is right-handed, and placing them in the columns
  // after `column`, wrapping round, keeps that order. With column 2, p is X, q is Y and a is Z.
  // Swapping p and q would give a mirror image instead of a rotation.
  btVector3 a = toBt(axis.normalized()), p, q;
  btPlaneSpace1(a, p, q);
  btVector3 c[3];
  c[column] = a;
  c[(column + 1) % 3] = p;
  c[(column + 2) % 3] = q;
  // btMatrix3x3 takes its elements row by row, so the x components come first to make each c[i] a
  // column.
  return btMatrix3x3(c[0].x(), c[1].x(), c[2].x(), c[0].y(), c[1].y(), c[2].y(), c[0].z(), c[1].z(), c[2].z());
}

// Both sides of a joint get the same basis, so world axes do for kinds without an axis of their
// own.
btMatrix3x3 identityBasis(const JointDesc&) { return btMatrix3x3::getIdentity(); }
// A null result accepts the description; any other result is the text createJoint puts in its
// warning.
const char* noProblem(const JointDesc&) { return nullptr; }

const char* checkBall(const JointDesc& d) {
  // Without limits the axis and angles go unread, so they are not checked. NaN would slip through
  // these comparisons, which is why createJoint tests for finite values first.
  if (d.useLimits &&
      (d.axis.normalized().lengthSquared() == 0 || d.tiltLimit < 0 || d.tiltLimit > 90 || d.lowerLimit > d.upperLimit))
    return "a limited ball joint needs a non-zero axis, lower <= upper and a tilt of 0..90 deg";
  return nullptr;
}

btMatrix3x3 ballBasis(const JointDesc& d) {
  // Limited: the six-axis constraint's free-turning first axis is the hitch's axis.
  return d.useLimits ? frameAlong(d.axis, 0) : btMatrix3x3::getIdentity();
}

// Returns one of two Bullet classes with different setters. rec.limited records which was built,
// and reframeBall relies on it to choose its cast.
std::unique_ptr<btTypedConstraint> makeBall(btRigidBody& a, btRigidBody& b, const btTransform& fa,
                                            const btTransform& fb, const JointDesc& d, JointRec& rec) {
  if (!d.useLimits) return std::make_unique<btPoint2PointConstraint>(a, b, fa.getOrigin(), fb.getOrigin());
  // The six-axis constraint that adds a row for a turn only while it is at its limit: a
  // trailer swinging freely inside its limits costs a plain ball joint's three rows.
  auto six = std::make_unique<btGeneric6DofConstraint>(a, b, fa, fb, true);
  // Equal lower and upper limits lock an axis, so zero on all three holds the two frame origins
  // together.
  six->setLinearLowerLimit(btVector3(0, 0, 0));
  six->setLinearUpperLimit(btVector3(0, 0, 0));
  float tilt = d.tiltLimit * kDeg2Rad;
  // The first angle is the turn about the hitch's axis, the other two the tilt away from it. A
  // tiltLimit of 30 gives about -0.52 to 0.52 rad on each of those two.
  six->setAngularLowerLimit(btVector3(d.lowerLimit * kDeg2Rad, -tilt, -tilt));
  six->setAngularUpperLimit(btVector3(d.upperLimit * kDeg2Rad, tilt, tilt));
  six->setOverrideNumSolverIterations(kHitchIterations);
  rec.limited = true;
  return six;
}

void reframeBall(JointRec& j, const btTransform& fa, const btTransform& fb) {
  if (j.limited) return static_cast<btGeneric6DofConstraint*>(j.constraint.get())->setFrames(fa, fb);
  // A plain ball joint keeps two points and no orientation, so the frames' bases are dropped.
  auto* p = static_cast<btPoint2PointConstraint*>(j.constraint.get());
  p->setPivotA(fa.getOrigin());
  p->setPivotB(fb.getOrigin());
}

const char* checkHinge(const JointDesc& d) {
  return d.axis.normalized().lengthSquared() == 0 ? "a hinge needs a non-zero axis" : nullptr;
}
// Bullet's hinge turns about its frame's Z.
btMatrix3x3 hingeBasis(const JointDesc& d) { return frameAlong(d.axis, 2); }

std::unique_ptr<btTypedConstraint> makeHinge(btRigidBody& a, btRigidBody& b, const btTransform& fa,
                                             const btTransform& fb, const JointDesc& d, JointRec&) {
  auto hinge = std::make_unique<btHingeConstraint>(a, b, fa, fb, false);
  // A new Bullet hinge has no limits, so skipping this call leaves it turning freely.
  if (d.useLimits) hinge->setLimit(d.lowerLimit * kDeg2Rad, d.upperLimit * kDeg2Rad);
  return hinge;
}
void reframeHinge(JointRec& j, const btTransform& fa, const btTransform& fb) {
  static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(fa, fb);
}

// createJoint builds both frames from one world pose, so what gets locked is the bodies' relative
// pose at creation.
std::unique_ptr<btTypedConstraint> makeFixed(btRigidBody& a, btRigidBody& b, const btTransform& fa,
                                             const btTransform& fb, const JointDesc&, JointRec&) {
  return std::make_unique<btFixedConstraint>(a, b, fa, fb);
}
void reframeFixed(JointRec& j, const btTransform& fa, const btTransform& fb) {
  static_cast<btFixedConstraint*>(j.constraint.get())->setFrames(fa, fb);
}

// A negative restLength passes, since makeDistance reads it as a request to measure the anchors. A
// maxForce of 0 passes too and means no cap.
const char* checkDistance(const JointDesc& d) {
  if (d.maxForce < 0) return "a distance joint's maximum force must be at least 0";
  return nullptr;
}

std::unique_ptr<btTypedConstraint> makeDistance(btRigidBody& a, btRigidBody& b, const btTransform& fa,
                                                const btTransform& fb, const JointDesc& d, JointRec&) {
  // With a negative restLength, anchors at (0,0,0) and (3,4,0) give a rest length of 5.
  float rest = d.restLength >= 0 ? d.restLength : (d.anchor - d.anchorB).length();
  return std::make_unique<DistanceConstraint>(a, b, fa.getOrigin(), fb.getOrigin(), rest, d.slack, d.maxForce);
}
void reframeDistance(JointRec& j, const btTransform& fa, const btTransform& fb) {
  static_cast<DistanceConstraint*>(j.constraint.get())->setPivots(fa.getOrigin(), fb.getOrigin());
}

}  // namespace

namespace bullet_world_records {
// createJoint calls an entry's functions in the order check, basis, make; refreshJointFrames calls
// reframe later. The make and reframe of an entry must agree on the constraint class, because
// reframe casts without testing.
const JointKind kFixedJointKind{joint_kind::kFixed, noProblem, identityBasis, makeFixed, reframeFixed, true};
const JointKind kBallJointKind{joint_kind::kBall, checkBall, ballBasis, makeBall, reframeBall, true};
const JointKind kHingeJointKind{joint_kind::kHinge, checkHinge, hingeBasis, makeHinge, reframeHinge, true};
// A link does not carry: the far end may hang slack.
const JointKind kDistanceJointKind{joint_kind::kDistance, checkDistance,   identityBasis,
                                   makeDistance,          reframeDistance, false};
}  // namespace bullet_world_records

DistanceConstraint::DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB,
                                       float rest, bool slack, float maxForce)
    // A type of its own: the debug drawer and serializer cast by type and must leave it alone.
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b),
      pivotA_(pivotA),
      pivotB_(pivotB),
      rest_(rest),
      slack_(slack),
      maxForce_(maxForce) {}

// One row, along the line between the points: length is held while swinging and turning stay free.
// getInfo2 must fill exactly as many rows as are declared here.
void DistanceConstraint::getInfo1(btConstraintInfo1* info) {
  info->m_numConstraintRows = 1;
  info->nub = 0;
}

// Builds the row whose velocity is the rate at which the distance grows: A's motion along n counts
// positive, B's negative, and the angular parts add what each body's spin does to its pivot.
void DistanceConstraint::getInfo2(btConstraintInfo2* info) {
  const btTransform& ta = m_rbA.getCenterOfMassTransform();
  const btTransform& tb = m_rbB.getCenterOfMassTransform();
  btVector3 pa = ta * pivotA_, pb = tb * pivotB_;
  btVector3 d = pa - pb;
  btScalar length = d.length();
  // Coinciding points have no direction, so up is used rather than dividing by zero.
  btVector3 n = length > 1e-6f ? d / length : btVector3(0, 1, 0);
  btVector3 ra = pa - ta.getOrigin(), rb = pb - tb.getOrigin();
  btVector3 angularA = ra.cross(n), angularB = rb.cross(n);
  for (int k = 0; k < 3; ++k) {
    info->m_J1linearAxis[k] = n[k];
    info->m_J1angularAxis[k] = angularA[k];
    if (info->m_J2linearAxis) info->m_J2linearAxis[k] = -n[k];
    if (info->m_J2angularAxis) info->m_J2angularAxis[k] = -angularB[k];
  }
  // With a rest length of 5, a length of 5.1, 60 steps a second and an erp of 0.2, the target
  // speed is -0.1 * 60 * 0.2 = -1.2, drawing the points together. A slack link at 4.9 gets 0.1 *
  // 60 = 6, so it resists only separation faster than would use up the gap in one step.
  btScalar gap = rest_ - length;  // above 0: closer than the rest length
  // Slack and closer: free, but may not pass the rest length within this step (so no pull
  // holds back points that are merely moving apart). Otherwise the usual drift correction.
  info->m_constraintError[0] = slack_ && gap > 0 ? gap * info->fps : gap * info->fps * info->erp;
  // The solver's limits are impulses, so the force is multiplied by the step: 600 N at 60 steps a
  // second allows 10 N s per step.
  btScalar cap = maxForce_ > 0 ? maxForce_ / info->fps : SIMD_INFINITY;
  // The impulse on A along n: negative pulls the points together.
  info->m_lowerLimit[0] = -cap;
  // An upper limit of 0 leaves a slack link unable to push.
  info->m_upperLimit[0] = slack_ ? 0 : cap;
}

// Returns the registry object itself, not a copy: other code recognises distance joints by
// comparing this pointer with &kDistanceJointKind.
const JointKind* PhysicsWorld::Impl::jointKind(std::string_view name) const {
  for (const JointKind* k : jointKinds)
    if (name == k->name) return k;
  return nullptr;
}

// Bullet breaks a joint on the impulse of one step, so the threshold depends on dt: 6000 N at 1/60
// s is 100 N s. lastDt is kept so that createJoint can give new joints a threshold too. A
// breakForce of 0 leaves Bullet's unbreakable default.
void PhysicsWorld::Impl::setBreakThresholds(float dt) {
  lastDt = dt;
  joints.forEach([&](JointId, JointRec& j) {
    if (j.breakForce > 0) j.constraint->setBreakingImpulseThreshold(j.breakForce * dt);
  });
}

// Stored frames are relative to the bodies' origins, while Bullet wants them relative to the
// centre of mass. With com (0,1,0), a frame at the origin becomes (0,-1,0). A joint to the world
// has its frameB in world space and needs no shift. The first body must still exist.
void PhysicsWorld::Impl::refreshJointFrames(JointRec& j) {
  const BodyRec* a = bodies.get(j.bodyA);
  const BodyRec* b = bodies.get(j.bodyB);
  btTransform fa = translation(-a->com) * j.frameA;
  btTransform fb = b ? translation(-b->com) * j.frameB : j.frameB;
  j.kind->reframe(j, fa, fb);
}

void PhysicsWorld::Impl::removeJoint(JointId id) {
  JointRec* j = joints.get(id);
  if (!j) return;
  // The world holds a bare pointer to the constraint, so it has to let go before joints.remove
  // destroys the record.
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
  // An unset bodyB means a joint to the world; one that is set but names no live body is refused
  // rather than quietly attached to the world.
  if (d.bodyB.valid()) {
    b = w.bodies.get(d.bodyB);
    if (!b || d.bodyB == d.bodyA) {
      w.warnBody(d.bodyA, "createJoint", "the second body does not exist or is the first one");
      return {};
    }
  }
  const JointKind* kind = w.jointKind(d.kind);
  if (!kind) {
    w.warnBody(d.bodyA, "createJoint", "no joint kind is named " + inQuotes(d.kind));
    return {};
  }
  if (!isFinite(d.anchor) || !isFinite(d.axis) || !isFinite(d.lowerLimit) || !isFinite(d.upperLimit) ||
      !isFinite(d.tiltLimit) || !isFinite(d.anchorB) || !isFinite(d.restLength) || !isFinite(d.breakForce) ||
      !isFinite(d.maxForce)) {
    w.warnBody(d.bodyA, "createJoint", Impl::kNotFinite);
    return {};
  }
  if (d.breakForce < 0) {
    w.warnBody(d.bodyA, "createJoint", "a break force must be at least 0");
    return {};
  }
  if (const char* problem = kind->check(d)) {
    w.warnBody(d.bodyA, "createJoint", problem);
    return {};
  }
  btMatrix3x3 basis = kind->basis(d);
  // Distance joints hold two points; the others join the bodies at one.
  Vec3 pointB = kind == &kDistanceJointKind ? d.anchorB : d.anchor;
  JointRec rec;
  rec.kind = kind;
  rec.bodyA = d.bodyA;
  rec.bodyB = d.bodyB;
  rec.breakForce = d.breakForce;
  // Takes the world anchor into the body's own space: for an unrotated body at (10,0,0), an anchor
  // at (12,0,0) is stored as (2,0,0). Frames of one basis line up at creation, so angle limits
  // count from that pose.
  rec.frameA = w.originTransform(*a).inverse() * btTransform(basis, toBt(d.anchor));
  btTransform worldFrameB(basis, toBt(pointB));
  rec.frameB = b ? w.originTransform(*b).inverse() * worldFrameB : worldFrameB;
  btRigidBody& ra = *a->rigid;
  btRigidBody& rb = b ? *b->rigid : *w.anchor;
  btTransform fa = translation(-a->com) * rec.frameA;
  btTransform fb = b ? translation(-b->com) * rec.frameB : rec.frameB;
  rec.constraint = kind->make(ra, rb, fa, fb, d, rec);
  rec.constraint->setJointFeedback(rec.feedback.get());
  if (rec.breakForce > 0) rec.constraint->setBreakingImpulseThreshold(rec.breakForce * w.lastDt);
  // rec is moved from here, so the constraint is reached through the stored record from now on.
  JointId id = w.joints.add(std::move(rec));
  JointRec& j = *w.joints.get(id);
  w.world->addConstraint(j.constraint.get(), !d.collideConnected);
  a->joints.push_back(id);
  if (b) b->joints.push_back(id);
  // A sleeping body would not react to its new joint until something else woke it.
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
bool PhysicsWorld::hasJointKind(std::string_view kind) const { return impl_->jointKind(kind) != nullptr; }

// The feedback is the force on the first body from the last solve. A broken joint is no longer
// solved, so its stale reading is replaced by zero.
Vec3 PhysicsWorld::jointForce(JointId id) const {
  const JointRec* j = impl_->joints.get(id);
  return j && j->constraint->isEnabled() ? toVec(j->feedback->m_appliedForceBodyA) : Vec3{};
}

// Bullet disables a constraint that breaks; the record stays, and isValid stays true, until the
// joint is removed.
bool PhysicsWorld::isBroken(JointId id) const {
  const JointRec* j = impl_->joints.get(id);
  return j && !j->constraint->isEnabled();
}

namespace {
// Comparing the kind first is what makes the cast valid. Null stands for both a missing joint and
// one of another kind, so setRestLength looks at j to tell them apart.
DistanceConstraint* distanceOf(const JointRec* j) {
  return j && j->kind == &kDistanceJointKind ? static_cast<DistanceConstraint*>(j->constraint.get()) : nullptr;
}
}  // namespace

float PhysicsWorld::restLength(JointId id) const {
  const DistanceConstraint* c = distanceOf(impl_->joints.get(id));
  return c ? c->rest() : 0;
}

void PhysicsWorld::setRestLength(JointId id, float length) {
  JointRec* j = impl_->joints.get(id);
  DistanceConstraint* c = distanceOf(j);
  auto refuse = [&](const char* problem) {
    impl_->warn(kJointSubject, id.index, id.generation, "setRestLength", Impl::describe("joint", id), problem);
  };
  if (!c) return refuse(j ? "only distance joints have a rest length" : "no such joint");
  if (!std::isfinite(length) || length < 0) return refuse("a rest length must be a finite number of at least 0");
  // getInfo2 reads the rest length afresh in each solve, so the constraint need not be rebuilt;
  // sleeping bodies must be woken to follow the change.
  c->setRest(length);
  impl_->wakeIfAsleep(j->bodyA);
  impl_->wakeIfAsleep(j->bodyB);
}

// The present distance between the two points, which differs from the rest length when the link
// hangs slack or its force cap lets it stretch.
float PhysicsWorld::jointLength(JointId id) const {
  const DistanceConstraint* c = distanceOf(impl_->joints.get(id));
  return c ? (c->worldPivotA() - c->worldPivotB()).length() : 0;
}

}  // namespace snow
