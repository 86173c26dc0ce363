// Wheels: the ray, the suspension and the tyre forces, run before each step.
#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/wheel_model.h"

namespace snow {

namespace {

// Sub-steps of the tyre solve per physics step.
constexpr int kTyreSubsteps = 8;
// Bump stop when a wheel is pushed past full compression, relative to the spring.
constexpr float kBumpStopFactor = 5.0f;
// Static grip: below this speed over the ground a tyre's force blends from its slip curves
// towards a stiff spring-damper at the contact patch (across always, lengthwise while the brake
// holds the wheel still), so a parked truck stays where it stands instead of creeping.
constexpr float kStaticSpeed = 1.0f;  // m/s: no static part from here up
// The spring takes back this share of the patch's deflection each step; the damper stops the
// patch in one step, and the ground's pull along the slope is held outright.
constexpr float kStaticBias = 0.2f;
// Brake torque, over load × radius, from which a standing wheel holds where it stands.
constexpr float kHoldBrake = 0.05f;
// Tyres grip less per newton the harder they are pressed: about 10 % less at twice the static
// load, so the outer wheels in a bend cannot make up all the inner ones lose.
constexpr float kLoadSensitivity = 0.1f;
constexpr float kLeastLoadGrip = 0.8f, kMostLoadGrip = 1.1f;

}  // namespace

void PhysicsWorld::Impl::gatherWheelGround(const BodyRec& b, const btTransform& origin) {
  // The body itself and triggers are never ground; each wheel's own layers are checked per ray.
  QueryFilter filter;
  filter.layerMask = 0;
  for (WheelId id : b.wheels) filter.layerMask |= wheels.get(id)->desc.groundMask;
  filter.hitTriggers = false;
  filter.ignoreBody = wheels.get(b.wheels.front())->body;
  struct Gather : btBroadphaseAabbCallback {
    const Impl& impl;
    const QueryFilter& filter;
    std::vector<const btBroadphaseProxy*>& out;
    Gather(const Impl& i, const QueryFilter& f, std::vector<const btBroadphaseProxy*>& o)
        : impl(i), filter(f), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
      if (impl.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter)) out.push_back(proxy);
      return true;
    }
  } gather(*this, filter, wheelGround);
  wheelGround.clear();
  btVector3 down = origin.getBasis() * btVector3(0, -1, 0);
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (WheelId id : b.wheels) {
    const WheelDesc& d = wheels.get(id)->desc;
    btVector3 top = origin * toBt(d.position);
    btVector3 bottom = top + down * (d.suspensionDistance + d.radius);
    lo.setMin(top);
    lo.setMin(bottom);
    hi.setMax(top);
    hi.setMax(bottom);
  }
  broadphase->aabbTest(lo, hi, gather);
}

void PhysicsWorld::Impl::castWheel(WheelRec& w, const btTransform& origin) {
  btVector3 top = origin * toBt(w.desc.position);
  btVector3 down = origin.getBasis() * btVector3(0, -1, 0);
  float length = w.desc.suspensionDistance + w.desc.radius;
  QueryFilter filter;
  filter.layerMask = w.desc.groundMask;
  filter.hitTriggers = false;
  filter.ignoreBody = w.body;
  std::optional<RaycastHit> closest = rayClosestAmong(wheelGround, top, down, length, filter);
  w.hit = closest.has_value();
  if (!w.hit) return;
  const RaycastHit& h = *closest;
  w.hitDistance = h.distance;
  w.hitPoint = toBt(h.point);
  w.hitNormal = toBt(h.normal);
  w.hitCollider = h.collider;
  w.hitBody = h.body;
  w.hitUserData = h.userData;
  const ColliderRec* c = colliders.get(h.collider);
  w.hitFriction = c ? c->friction : 1.0f;
}

void PhysicsWorld::Impl::driveWheels(BodyRec& b, float dt) {
  btRigidBody& body = *b.rigid;
  btTransform origin = originTransform(b);
  const btMatrix3x3& basis = origin.getBasis();
  btVector3 up = basis * btVector3(0, 1, 0);
  int grounded = 0;
  float joinedMass = 0;
  for (JointId j : b.joints)
    if (const JointRec* rec = joints.get(j))
      for (BodyId other : {rec->bodyA, rec->bodyB})
        if (const BodyRec* o = bodies.get(other); o && o != &b && o->type == BodyType::Dynamic) joinedMass += o->mass;
  float staticLoad = b.mass * gravity.length() / static_cast<float>(std::max<size_t>(b.wheels.size(), 1));
  gatherWheelGround(b, origin);
  for (WheelId id : b.wheels) {
    WheelRec& w = *wheels.get(id);
    castWheel(w, origin);
    grounded += w.hit ? 1 : 0;
  }
  bool dynamic = b.type == BodyType::Dynamic;
  for (WheelId id : b.wheels) {
    WheelRec& w = *wheels.get(id);
    const WheelDesc& d = w.desc;
    float inertia = 0.5f * d.mass * d.radius * d.radius;
    WheelState& s = w.state;
    s.grounded = w.hit;
    s.motorTorque = w.motor;
    s.brakeTorque = w.brake;
    s.steerAngle = w.steer;
    if (!w.hit) {
      w.anchored = false;
      w.omega = spinFreeWheel(w.omega, w.motor, w.brake, inertia, dt);
      s.compression = 0;
      s.suspensionForce = 0;
      s.forwardSlip = s.sidewaysSlip = 0;
      s.grip = 0;
      s.hitCollider = {};
      s.hitBody = {};
      s.hitUserData = 0;
      continue;
    }
    float length = std::max(0.0f, w.hitDistance - d.radius);
    float compression = std::clamp(d.suspensionDistance - length, 0.0f, d.suspensionDistance);
    float bump = std::max(0.0f, d.radius - w.hitDistance);
    btVector3 rel = w.hitPoint - body.getCenterOfMassPosition();
    btVector3 velocity = body.getVelocityInLocalPoint(rel);
    BodyRec* ground = bodies.get(w.hitBody);
    btRigidBody* groundBody = ground ? ground->rigid.get() : nullptr;
    btVector3 groundRel(0, 0, 0);
    if (groundBody) {
      groundRel = w.hitPoint - groundBody->getCenterOfMassPosition();
      velocity -= groundBody->getVelocityInLocalPoint(groundRel);
    }
    float extension = velocity.dot(up);
    float force = d.spring * compression + kBumpStopFactor * d.spring * bump - d.damper * extension;
    force = std::max(0.0f, force);

    btVector3 n = w.hitNormal;
    // Most wheels are not steered: their heading is the body's.
    btVector3 heading =
        w.steer == 0 ? basis.getColumn(2) : basis * toBt(Quat::angleAxis(w.steer, Vec3::up()) * Vec3::forward());
    btVector3 fwd = heading - n * n.dot(heading);
    if (fwd.length2() < 1e-8f) fwd = basis * btVector3(0, 0, 1) - n * n.dot(basis * btVector3(0, 0, 1));
    fwd.safeNormalize();
    btVector3 side = n.cross(fwd);

    float vx = velocity.dot(fwd), vy = velocity.dot(side);

    TyreInput in;
    in.dt = dt;
    in.substeps = kTyreSubsteps;
    in.normalLoad = force;
    float loadShare = staticLoad > 0 ? force / staticLoad : 1.0f;
    in.grip = w.hitFriction * std::clamp(1.0f - kLoadSensitivity * (loadShare - 1.0f), kLeastLoadGrip, kMostLoadGrip);
    in.forwardSpeed = vx;
    in.sideSpeed = vy;
    // The slope pulls the body (and what it tows) back: the tyre settles on the spin that holds
    // against it, not on one that expects the ground to run away under it.
    in.forwardAccel = toBt(gravity).dot(fwd);
    in.forwardMass = shareMass(body, rel, fwd, grounded, joinedMass);
    in.sideMass = shareMass(body, rel, side, grounded);
    if (groundBody && ground->type == BodyType::Dynamic) {
      float gx = shareMass(*groundBody, groundRel, fwd, 1), gy = shareMass(*groundBody, groundRel, side, 1);
      in.forwardMass = 1.0f / (1.0f / in.forwardMass + 1.0f / gx);
      in.sideMass = 1.0f / (1.0f / in.sideMass + 1.0f / gy);
    }
    in.radius = d.radius;
    in.inertia = inertia;
    in.motorTorque = w.motor;
    in.brakeTorque = w.brake;
    in.forward = d.forwardFriction;
    in.sideways = d.sidewaysFriction;
    TyreOutput out = solveTyre(in, w.omega);
    w.omega = out.angularVelocity;
    float fx = out.forwardForce, fy = out.sideForce;
    if (dynamic) holdContact(w, body, rel, ground, fwd, side, vx, vy, force, in.grip, grounded, dt, fx, fy);
    else w.anchored = false;

    // The spring pushes along the ground's normal: along the body's up it would push a pitched
    // truck along flat ground, and a parked one would creep.
    btVector3 total = n * force + fwd * fx + side * fy;
    if (dynamic) body.applyForce(total, rel);
    if (groundBody && ground->type == BodyType::Dynamic) {
      groundBody->applyForce(-total, groundRel);
      groundBody->activate(true);
    }
    s.compression = compression;
    s.suspensionForce = force;
    s.forwardSlip = out.forwardSlip;
    s.sidewaysSlip = out.sideSlip;
    s.grip = in.grip * d.forwardFriction.extremumValue * d.forwardFriction.stiffness;
    s.hitPoint = toVec(w.hitPoint);
    s.hitNormal = toVec(w.hitNormal);
    s.hitCollider = w.hitCollider;
    s.hitBody = w.hitBody;
    s.hitUserData = w.hitUserData;
  }
}

// Static grip at the contact patch, blended into the slip forces (fx, fy) below kStaticSpeed.
void PhysicsWorld::Impl::holdContact(WheelRec& w, const btRigidBody& body, const btVector3& rel, const BodyRec* ground,
                                     const btVector3& fwd, const btVector3& side, float vx, float vy, float load,
                                     float grip, int grounded, float dt, float& fx, float& fy) {
  float speed = std::sqrt(vx * vx + vy * vy);
  float blend = 1.0f - speed / kStaticSpeed;
  if (blend <= 0 || dt <= 0 || load <= 0) {
    w.anchored = false;
    return;
  }
  // Static ground (nearly always) is its own frame: no transforms to work through.
  btTransform groundFrame = ground ? originTransform(*ground) : btTransform::getIdentity();
  btTransform fromWorld = ground ? groundFrame.inverse() : groundFrame;
  auto inGround = [&](const btVector3& v) { return ground ? fromWorld * v : v; };
  const btVector3& p = w.hitPoint;
  if (!w.anchored || w.anchorBody != w.hitBody) {
    w.anchored = true;
    w.anchorBody = w.hitBody;
    w.anchor = inGround(p);
  }
  btVector3 e = p - (ground ? groundFrame * w.anchor : w.anchor);
  // Lengthwise only a brake that holds the wheel still grips: a rolling wheel rolls on, and
  // the drag of rolling resistance does not pin it.
  const WheelDesc& d = w.desc;
  bool held = w.omega == 0 && w.brake > kHoldBrake * load * d.radius;
  float ex = held ? e.dot(fwd) : 0.0f, ey = e.dot(side);
  // Each body holds itself: what it tows holds itself too, and the hitch joins them.
  float mx = shareMass(body, rel, fwd, grounded), my = shareMass(body, rel, side, grounded);
  btVector3 g = toBt(gravity);
  float sx = held ? -mx * (vx / dt + kStaticBias * ex / (dt * dt) + g.dot(fwd)) : 0.0f;
  float sy = -my * (vy / dt + kStaticBias * ey / (dt * dt) + g.dot(side));
  // No more than the tyre's peak grip, and lengthwise no more than the brake holds: past that
  // it slides, and the patch starts again from where it is.
  float capX = load * grip * d.forwardFriction.extremumValue * d.forwardFriction.stiffness;
  float capY = load * grip * d.sidewaysFriction.extremumValue * d.sidewaysFriction.stiffness;
  if (held) capX = std::min(capX, w.brake / d.radius);
  float q = (capX > 0 ? sx * sx / (capX * capX) : 0.0f) + (capY > 0 ? sy * sy / (capY * capY) : 0.0f);
  if (capY <= 0) sy = 0;
  if (q > 1) {
    float s = 1.0f / std::sqrt(q);
    sx *= s;
    sy *= s;
    ex = ey = 0;
  }
  // The anchor follows the contact in every direction it is not holding.
  w.anchor = inGround(p - fwd * ex - side * ey);
  if (held) fx += blend * (sx - fx);
  fy += blend * (sy - fy);
}

// Model pose after the step: the body has moved, the suspension length is this step's.
void PhysicsWorld::Impl::poseWheels(BodyRec& b, float dt) {
  btTransform origin = originTransform(b);
  Quat bodyRot = toQuat(origin.getRotation());
  for (WheelId id : b.wheels) {
    WheelRec& w = *wheels.get(id);
    const WheelDesc& d = w.desc;
    w.spin = std::fmod(w.spin + w.omega * dt, 2.0f * kPi);
    float length = d.suspensionDistance - w.state.compression;
    Vec3 local = d.position - Vec3::up() * length;
    w.state.center = toVec(origin * toBt(local));
    Quat steered = w.steer == 0 ? bodyRot : bodyRot * Quat::angleAxis(w.steer, Vec3::up());
    w.state.rotation = steered * Quat::angleAxis(w.spin * kRad2Deg, Vec3::right());
    w.state.rpm = w.omega * 60.0f / (2.0f * kPi);
  }
}

WheelId PhysicsWorld::addWheel(BodyId bodyId, const WheelDesc& d) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(bodyId);
  if (!b) {
    w.warnBody(bodyId, "addWheel", "no such body");
    return {};
  }
  auto finiteCurve = [](const FrictionCurve& c) {
    return isFinite(c.extremumSlip) && isFinite(c.extremumValue) && isFinite(c.asymptoteSlip) &&
           isFinite(c.asymptoteValue) && isFinite(c.stiffness);
  };
  if (!isFinite(d.position) || !isFinite(d.radius) || !isFinite(d.suspensionDistance) || !isFinite(d.spring) ||
      !isFinite(d.damper) || !isFinite(d.mass) || !finiteCurve(d.forwardFriction) || !finiteCurve(d.sidewaysFriction)) {
    w.warnBody(bodyId, "addWheel", Impl::kNotFinite);
    return {};
  }
  if (d.radius <= 0 || d.suspensionDistance < 0 || d.spring < 0 || d.damper < 0 || d.mass <= 0) {
    w.warnBody(bodyId, "addWheel", "radius and mass must be above 0; travel, spring and damper at least 0");
    return {};
  }
  WheelRec rec;
  rec.body = bodyId;
  rec.desc = d;
  WheelId id = w.wheels.add(std::move(rec));
  b->wheels.push_back(id);
  w.applySleep(*b);
  WheelRec& wheel = *w.wheels.get(id);
  wheel.state.compression = 0;
  w.poseWheels(*b, 0);
  return id;
}

void PhysicsWorld::removeWheel(WheelId id) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "removeWheel", "no such wheel");
  if (BodyRec* b = w.bodies.get(wheel->body)) {
    std::erase(b->wheels, id);
    w.applySleep(*b);
  }
  w.wheels.remove(id);
}
bool PhysicsWorld::isValid(WheelId id) const { return impl_->wheels.contains(id); }

void PhysicsWorld::setMotorTorque(WheelId id, float torque) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "setMotorTorque", "no such wheel");
  if (!isFinite(torque)) return w.warnWheel(id, "setMotorTorque", Impl::kNotFinite);
  // A wheel that is driven keeps its body awake, however long the torque stays the same.
  if (torque != 0) w.wakeIfAsleep(wheel->body);
  wheel->motor = torque;
}
void PhysicsWorld::setBrakeTorque(WheelId id, float torque) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "setBrakeTorque", "no such wheel");
  if (!isFinite(torque)) return w.warnWheel(id, "setBrakeTorque", Impl::kNotFinite);
  if (torque < 0) return w.warnWheel(id, "setBrakeTorque", "brake torque must be at least 0 N·m");
  if (torque < wheel->brake) w.wakeIfAsleep(wheel->body);
  wheel->brake = torque;
}
void PhysicsWorld::setSteerAngle(WheelId id, float degrees) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "setSteerAngle", "no such wheel");
  if (!isFinite(degrees)) return w.warnWheel(id, "setSteerAngle", Impl::kNotFinite);
  if (degrees != wheel->steer) w.wakeIfAsleep(wheel->body);
  wheel->steer = degrees;
}
void PhysicsWorld::setWheelFriction(WheelId id, const FrictionCurve& forward, const FrictionCurve& sideways) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "setWheelFriction", "no such wheel");
  for (const FrictionCurve* c : {&forward, &sideways})
    if (!isFinite(c->extremumSlip) || !isFinite(c->extremumValue) || !isFinite(c->asymptoteSlip) ||
        !isFinite(c->asymptoteValue) || !isFinite(c->stiffness))
      return w.warnWheel(id, "setWheelFriction", Impl::kNotFinite);
  wheel->desc.forwardFriction = forward;
  wheel->desc.sidewaysFriction = sideways;
}
WheelState PhysicsWorld::wheelState(WheelId id) const {
  const WheelRec* wheel = impl_->wheels.get(id);
  return wheel ? wheel->state : WheelState{};
}

}  // namespace snow
