// Rigid bodies and the colliders they are built from: mass, pose, motion type, sleep.
#include "platform/physics/world_impl.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace snow {

namespace {

// Bullet's defaults (0.8 m/s, 1 rad/s for two seconds) put a slowly sliding crate to sleep.
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s
// Quantised mesh trees index at most this many triangles.
constexpr size_t kMaxQuantizedTriangles = (size_t{1} << 21) - 1;

// Turns a rate in 1/s into the fraction Bullet wants, the share of speed lost per second. Bullet
// scales velocity by (1 - fraction)^dt, so the result is exp(-rate * dt): a rate of 1 gives 0.632,
// and a 0.02 s step keeps about 98% of the speed. The cap of 0.999 is reached at a rate of about
// 6.9, so higher rates act alike.
float dampingFraction(float perSecond) { return std::clamp(1.0f - std::exp(-std::max(0.0f, perSecond)), 0.0f, 0.999f); }

}  // namespace

// A body has one proxy for all its solid colliders, so its bits are the union of theirs: layers 0
// and 3 give layerBits 9. Has to run again whenever a solid collider is added, removed or changes
// layer.
void PhysicsWorld::Impl::updateLayerBits(BodyRec& b) {
  b.layerBits = 0;
  b.collideBits = 0;
  for (ColliderId id : b.solids) {
    const ColliderRec* c = colliders.get(id);
    b.layerBits |= 1u << c->layer;
    b.collideBits |= matrix[c->layer];
  }
}

// Inertia from the solid colliders, each carrying mass by volume, about the centre of
// mass. Bullet takes a diagonal tensor, so products of inertia are dropped.
void PhysicsWorld::Impl::updateMassProperties(BodyRec& b) {
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  float totalVolume = 0;
  for (ColliderId id : b.solids) totalVolume += colliders.get(id)->volume;
  for (ColliderId id : b.solids) {
    const ColliderRec* c = colliders.get(id);
    // Volumes 1 and 3 on an 8 kg body carry 2 kg and 6 kg. When no collider has volume, the mass
    // is split evenly, which also avoids dividing by zero.
    float share = totalVolume > 0 ? c->volume / totalVolume : 1.0f / static_cast<float>(b.solids.size());
    float m = b.mass * share;
    btVector3 local;
    c->shape->calculateLocalInertia(m, local);
    // The shape's inertia is along its own axes; R * D * R^T turns it into the body's axes before
    // it is added up.
    btMatrix3x3 rot = (toBt(c->pose) * c->offset).getBasis();
    btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
    btMatrix3x3 rotated = rot * diag * rot.transpose();
    // Distance from the body's centre of mass to the collider's centre, for the parallel axis
    // theorem below: m * (d²·I - d·dᵀ). With 2 kg at (0,3,0) this adds 18 kg·m² about x and z and
    // nothing about y.
    btVector3 d = toBt(c->pose.position + c->pose.rotation * c->center - b.com);
    float d2 = d.length2();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) tensor[r][k] += rotated[r][k] + m * ((r == k ? d2 : 0.0f) - d[r] * d[k]);
  }
  // A body without solid colliders still needs an inertia to turn under torque: 2/5 · m · r² with
  // r² = 0.25, so 0.1 kg·m² for 1 kg.
  if (b.solids.empty()) {
    float s = 0.4f * b.mass * 0.25f;  // a 0.5 m ball
    tensor = btMatrix3x3(s, 0, 0, 0, s, 0, 0, 0, s);
  }
  // Bullet reads a zero inertia component as infinite, and the body would not turn about that
  // axis. The floor grows with mass and stays above zero even for a body of 0 kg.
  float floor = 1e-4f * std::max(b.mass, 1e-3f);
  b.inertia = {std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor)};
  applyMotionType(b);
}

// Brings Bullet's mass, flags, gravity and activation in line with `b.type`. Static and kinematic
// bodies get mass 0 in Bullet while `b.mass` and `b.inertia` keep their values, so a later switch
// to dynamic has them ready.
void PhysicsWorld::Impl::applyMotionType(BodyRec& b) {
  btRigidBody& r = *b.rigid;
  int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.type == BodyType::Dynamic) {
    // setMassProps edits the static flag itself, so the flags worked out above are written after
    // it, here and in the other branch. Otherwise a kinematic body would end up marked static as
    // well.
    r.setMassProps(b.mass, toBt(b.inertia));
    r.setCollisionFlags(flags);
  } else {
    r.setMassProps(0, btVector3(0, 0, 0));
    r.setCollisionFlags(flags | (b.type == BodyType::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                               : btCollisionObject::CF_STATIC_OBJECT));
  }
  r.updateInertiaTensor();
  // Has to follow setMassProps: Bullet stores gravity as a force, multiplied by the mass known at
  // the time of the call.
  applyGravityFlag(b);
  applySleep(b);
}

void PhysicsWorld::Impl::applyGravityFlag(BodyRec& b) {
  btRigidBody& r = *b.rigid;
  // The flag stops Bullet from putting the world's gravity back when the body is added to the
  // world; the setGravity call below sets what acts on it now.
  r.setFlags(b.useGravity ? r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  r.setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
}

// Kinematic bodies and those not allowed to sleep are held in DISABLE_DEACTIVATION. The force
// variant is needed because plain setActivationState refuses to leave that state.
void PhysicsWorld::Impl::applySleep(BodyRec& b) {
  btRigidBody& r = *b.rigid;
  if (b.type == BodyType::Static) return;
  bool awake = b.type == BodyType::Kinematic || !b.canSleep;
  if (awake) {
    // A body coming out of the always-awake state starts with a fresh sleep timer. One already in
    // the normal cycle is left alone, so calling this again does not wake a sleeper.
    r.forceActivationState(DISABLE_DEACTIVATION);
  } else if (r.getActivationState() == DISABLE_DEACTIVATION) {
    r.forceActivationState(ACTIVE_TAG);
    r.setDeactivationTime(0);
  }
}

// The angular factor scales only what torques and impulses add from now on; spin the body already
// has would carry on, so it is cleared as well. Both work on world axes, not the body's own.
void PhysicsWorld::Impl::applyAngularFactor(BodyRec& b) {
  b.rigid->setAngularFactor(btVector3(b.freeze.x ? 0.0f : 1.0f, b.freeze.y ? 0.0f : 1.0f, b.freeze.z ? 0.0f : 1.0f));
  zeroFrozenSpin(b);
}

void PhysicsWorld::Impl::zeroFrozenSpin(BodyRec& b) {
  if (!b.freeze.any()) return;
  btVector3 w = b.rigid->getAngularVelocity();
  if (b.freeze.x) w.setX(0);
  if (b.freeze.y) w.setY(0);
  if (b.freeze.z) w.setZ(0);
  b.rigid->setAngularVelocity(w);
}

// Moves the centre of mass, leaving the body's origin and its material's motion alone.
void PhysicsWorld::Impl::shiftCenterOfMass(BodyRec& b, Vec3 local) {
  // Read before `b.com` changes, since the origin is worked out from Bullet's transform, which
  // sits at the centre of mass, and the old offset.
  btTransform origin = originTransform(b);
  btVector3 oldCom = b.rigid->getCenterOfMassPosition();
  b.com = local;
  btTransform t = origin * translation(local);
  // Velocity in Bullet is that of the centre of mass, so moving the centre on a spinning body
  // changes it by ω × shift. With ω = (0,0,2) and a shift of (1,0,0), (0,2,0) is added and every
  // material point keeps its speed.
  btVector3 v = b.rigid->getLinearVelocity() + b.rigid->getAngularVelocity().cross(t.getOrigin() - oldCom);
  b.rigid->setWorldTransform(t);
  b.rigid->setInterpolationWorldTransform(t);
  b.rigid->setLinearVelocity(v);
  // Joint frames and rope pins are held relative to the centre of mass, so they are redone for the
  // new one. The compound's children are too, but not here: callers go on to rebuild them.
  for (JointId j : b.joints) refreshJointFrames(*joints.get(j));
  refreshRopePins(b);
}

// Volume-weighted mean of the solid colliders' centres in body space: 1 m³ at x = 0 and 3 m³ at x
// = 4 give x = 3. The minimum weight lets colliders without volume still count, and a body with no
// solids gets its origin.
Vec3 PhysicsWorld::Impl::colliderCentroid(const BodyRec& b) const {
  Vec3 sum;
  float total = 0;
  for (ColliderId id : b.solids) {
    const ColliderRec* c = colliders.get(id);
    float v = std::max(c->volume, 1e-6f);
    sum += (c->pose.position + c->pose.rotation * c->center) * v;
    total += v;
  }
  return total > 0 ? sum / total : Vec3{};
}

// Rebuilds everything that depends on the set of solid colliders, and is called after one is
// added, removed or moved. The centre of mass comes first because each child is placed relative to
// it; inertia comes after, for the same reason.
void PhysicsWorld::Impl::rebuildCompound(BodyRec& b) {
  if (b.autoCom) {
    Vec3 centroid = colliderCentroid(b);
    if (!(centroid == b.com)) shiftCenterOfMass(b, centroid);
  }
  btCompoundShape& shape = *b.compound;
  while (shape.getNumChildShapes() > 0) shape.removeChildShapeByIndex(shape.getNumChildShapes() - 1);
  for (ColliderId id : b.solids) {
    ColliderRec* c = colliders.get(id);
    // The compound's origin is the centre of mass, hence the shift by -com. The child shape stays
    // owned by its ColliderRec; the compound only points to it.
    shape.addChildShape(translation(-b.com) * toBt(c->pose) * c->offset, c->shape.get());
  }
  // Removing children does not shrink the compound's bounds, so they are worked out afresh.
  shape.recalculateLocalAabb();
  updateLayerBits(b);
  updateMassProperties(b);
  // Stale child indices in cached contacts would name the wrong colliders.
  refreshProxy(b.rigid.get());
  // The handle is null while the body is not in the world, and then there are no bounds to update.
  if (b.rigid->getBroadphaseHandle()) world->updateSingleAabb(b.rigid.get());
}

// Sleeping bodies do not notice the world changing under them: wake those near a static
// thing that moved or went away.
void PhysicsWorld::Impl::wakeAround(const btCollisionObject& obj) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!o->isStaticOrKinematicObject()) o->activate(true);
      return true;
    }
  } waker;
  btVector3 lo, hi;
  obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
  // Resting bodies may sit a hair away from what carries them, so the box is widened by 0.1 m on
  // each side. Anything whose bounds touch it is woken, even if it was not in contact.
  btVector3 margin(0.1f, 0.1f, 0.1f);
  broadphase->aabbTest(lo - margin, hi + margin, waker);
}

// Triggers are collision objects of their own, not children of the compound, so Bullet does not
// carry them along with the body; each is placed from the body's origin here.
void PhysicsWorld::Impl::syncTriggers(BodyRec& b) {
  if (b.triggers.empty()) return;
  btTransform origin = originTransform(b);
  for (ColliderId id : b.triggers) {
    ColliderRec* c = colliders.get(id);
    c->object->setWorldTransform(origin * toBt(c->pose) * c->offset);
    world->updateSingleAabb(c->object.get());
  }
}

// Puts the body's origin at `origin`. Bullet's transform is the centre of mass, so with com
// (0,1,0) an unrotated body at the world origin is stored at (0,1,0).
void PhysicsWorld::Impl::placeBody(BodyRec& b, const btTransform& origin, bool teleport) {
  // A static body wakes its neighbours twice: here at the old place, for what rested on it, and at
  // the end at the new one, for what it now touches.
  if (b.type == BodyType::Static) wakeAround(*b.rigid);
  btTransform t = origin * translation(b.com);
  b.rigid->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between the interpolation transform
  // and the current one. A teleport closes the gap so no velocity appears; a kinematic move leaves
  // it open so that the body pushes what it meets.
  if (teleport) b.rigid->setInterpolationWorldTransform(t);
  if (b.rigid->getBroadphaseHandle()) world->updateSingleAabb(b.rigid.get());
  syncTriggers(b);
  if (b.type != BodyType::Static) b.rigid->activate(true);
  else wakeAround(*b.rigid);
}

// Input is checked before anything is made, so a refused body leaves nothing behind and an empty
// id is returned. The body starts without colliders; `createCollider` adds them and updates mass,
// inertia and centre.
BodyId PhysicsWorld::createBody(const BodyDesc& d) {
  Impl& w = *impl_;
  if (!isFinite(d.position) || !isFinite(d.rotation) || !isFinite(d.centerOfMass) || !isFinite(d.mass) ||
      !isFinite(d.linearDamping) || !isFinite(d.angularDamping)) {
    w.warnWorld("createBody", Impl::kNotFinite);
    return {};
  }
  if (d.type == BodyType::Dynamic && d.mass <= 0) {
    w.warnWorld("createBody", "a dynamic body needs a mass above 0 kg");
    return {};
  }
  if (d.linearDamping < 0 || d.angularDamping < 0) {
    w.warnWorld("createBody", "damping must be at least 0");
    return {};
  }
  BodyRec rec;
  rec.type = d.type;
  // Static and kinematic bodies may come without a mass; a negative one is stored as 0.
  rec.mass = d.type == BodyType::Dynamic ? d.mass : std::max(d.mass, 0.0f);
  // With no colliders yet, an automatic centre starts at the origin and moves when the first solid
  // collider triggers a rebuild.
  rec.com = d.automaticCenterOfMass ? Vec3{} : d.centerOfMass;
  rec.autoCom = d.automaticCenterOfMass;
  rec.useGravity = d.useGravity;
  rec.freeze = d.freezeRotation;
  rec.canSleep = d.canSleep;
  rec.linearDamping = d.linearDamping;
  rec.angularDamping = d.angularDamping;
  rec.userData = d.userData;
  rec.compound = std::make_unique<btCompoundShape>(true);
  // Built with mass 0, which Bullet takes as static; updateMassProperties below gives it its real
  // mass and type.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.compound.get());
  rec.rigid = std::make_unique<btRigidBody>(info);
  // `rec` is moved from here on, so the stored record is used. The Bullet objects are on the heap
  // and keep their addresses, so the body's pointer to its compound still holds.
  BodyId id = w.bodies.add(std::move(rec));
  BodyRec& b = *w.bodies.get(id);
  // The two indices lead from a Bullet object back to its record: what kind of object it is, and
  // its slot.
  b.rigid->setUserIndex(kBodyObject);
  b.rigid->setUserIndex2(static_cast<int>(id.index));
  b.rigid->setWorldTransform(toBt(d.position, d.rotation) * translation(b.com));
  b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
  b.rigid->setDamping(dampingFraction(b.linearDamping), dampingFraction(b.angularDamping));
  b.rigid->setSleepingThresholds(kSleepLinear, kSleepAngular);
  w.updateMassProperties(b);
  w.applyAngularFactor(b);
  // Type and mass must be set before this call, as Bullet files a body as moving or static by its
  // flags when it is added. Group 1 with mask -1 lets each pair through Bullet's own group test;
  // layers are kept apart in `layerBits` and `collideBits`.
  w.world->addRigidBody(b.rigid.get(), 1, -1);
  // Adding re-derives a few states; ours win.
  w.applyMotionType(b);
  return id;
}

// Takes down everything attached before the record itself: joints, rope pins, wheels, triggers,
// the Bullet body, then the solid colliders. A body that carries a character is refused, as the
// character owns it.
void PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "destroyBody", "no such body");
  if (b->character) return w.warnBody(id, "destroyBody", "it carries a character: destroy the character");
  // Walks a copy, so that removing a joint can edit the body's own list; the rope loop does the
  // same.
  for (JointId j : std::vector<JointId>(b->joints)) w.removeJoint(j);
  // Ropes pinned to it let go there.
  for (RopeId r : std::vector<RopeId>(b->ropes))
    if (RopeRec* rope = w.ropes.get(r))
      for (int end = 0; end < 2; ++end)
        if (rope->pins[static_cast<std::size_t>(end)].pin.kind == RopePin::Kind::Body &&
            rope->pins[static_cast<std::size_t>(end)].pin.body == id)
          w.unpin(r, *rope, end);
  for (WheelId wh : b->wheels) w.wheels.remove(wh);
  b->wheels.clear();
  for (ColliderId c : b->triggers) {
    w.world->removeCollisionObject(w.colliders.get(c)->object.get());
    w.forgetPairsOf(c.index);
    w.colliders.remove(c);
  }
  w.world->removeRigidBody(b->rigid.get());
  // After removal, so the body does not find itself, but before its record goes, since its shape
  // and pose are still read. What rested on it can now fall.
  w.wakeAround(*b->rigid);
  for (ColliderId c : b->solids) {
    w.forgetPairsOf(c.index);
    w.colliders.remove(c);
  }
  // Other wheels may still name it as their ground until their next ray.
  w.wheels.forEach([&](WheelId, WheelRec& wheel) {
    if (wheel.hitBody == id) wheel.hitBody = {};
  });
  w.bodies.remove(id);
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->bodies.contains(id); }

// The getters return a plain default for an id that no longer exists, here Static, and give no
// warning; the setters for physical state warn and change nothing.
BodyType PhysicsWorld::bodyType(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? b->type : BodyType::Static;
}
uint64_t PhysicsWorld::userData(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? b->userData : 0;
}
void PhysicsWorld::setUserData(BodyId id, uint64_t data) {
  if (BodyRec* b = impl_->bodies.get(id)) b->userData = data;
}

// The body's origin, not Bullet's position, which is the centre of mass; see `worldCenterOfMass`
// for that. Rotation is the same for both, since they differ by a shift alone.
Vec3 PhysicsWorld::position(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? toVec(impl_->originTransform(*b).getOrigin()) : Vec3{};
}
Quat PhysicsWorld::rotation(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? toQuat(b->rigid->getWorldTransform().getRotation()) : Quat{};
}

void PhysicsWorld::setPosition(BodyId id, Vec3 p) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setPosition", "no such body");
  if (!isFinite(p)) return w.warnBody(id, "setPosition", Impl::kNotFinite);
  // Starts from the current origin so that the rotation is kept; `setRotation` keeps the position
  // in the same way and so turns the body about its origin, not its centre of mass.
  btTransform t = w.originTransform(*b);
  t.setOrigin(toBt(p));
  w.placeBody(*b, t, true);
}
void PhysicsWorld::setRotation(BodyId id, Quat q) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setRotation", "no such body");
  if (!isFinite(q)) return w.warnBody(id, "setRotation", Impl::kNotFinite);
  btTransform t = w.originTransform(*b);
  t.setRotation(toBt(q));
  w.placeBody(*b, t, true);
}
void PhysicsWorld::setPose(BodyId id, Vec3 p, Quat q) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setPose", "no such body");
  if (!isFinite(p) || !isFinite(q)) return w.warnBody(id, "setPose", Impl::kNotFinite);
  w.placeBody(*b, toBt(p, q), true);
}
void PhysicsWorld::moveKinematic(BodyId id, Vec3 p, Quat q) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "moveKinematic", "no such body");
  if (!isFinite(p) || !isFinite(q)) return w.warnBody(id, "moveKinematic", Impl::kNotFinite);
  // Only a kinematic body gets a velocity from the move. For other types this is a teleport, just
  // like `setPose`.
  w.placeBody(*b, toBt(p, q), b->type != BodyType::Kinematic);
}

Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? toVec(b->rigid->getLinearVelocity()) : Vec3{};
}
// Sets the speed of the centre of mass. The body is woken because Bullet does not move a sleeping
// one, whatever its velocity.
void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setLinearVelocity", "no such body");
  if (!isFinite(v)) return w.warnBody(id, "setLinearVelocity", Impl::kNotFinite);
  b->rigid->setLinearVelocity(toBt(v));
  b->rigid->activate(true);
}
Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? toVec(b->rigid->getAngularVelocity()) : Vec3{};
}
void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 v) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setAngularVelocity", "no such body");
  if (!isFinite(v)) return w.warnBody(id, "setAngularVelocity", Impl::kNotFinite);
  b->rigid->setAngularVelocity(toBt(v));
  // Setting a velocity bypasses the angular factor, so the frozen axes are cleared by hand.
  w.zeroFrozenSpin(*b);
  b->rigid->activate(true);
}
Vec3 PhysicsWorld::pointVelocity(BodyId id, Vec3 p) const {
  const BodyRec* b = impl_->bodies.get(id);
  if (!b || !isFinite(p)) return {};
  // v + ω × r, with r measured from the centre of mass: v = (1,0,0), ω = (0,0,2) and a point 1 m
  // above it along y give (-1,0,0).
  return toVec(b->rigid->getVelocityInLocalPoint(toBt(p) - b->rigid->getCenterOfMassPosition()));
}

float PhysicsWorld::mass(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? b->mass : 0;
}
void PhysicsWorld::setMass(BodyId id, float m) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setMass", "no such body");
  if (!isFinite(m)) return w.warnBody(id, "setMass", Impl::kNotFinite);
  if (m <= 0) return w.warnBody(id, "setMass", "mass must be above 0 kg");
  b->mass = m;
  // Inertia scales with mass, so it is worked out again. On a kinematic body the new mass is
  // stored and takes effect once it turns dynamic.
  w.updateMassProperties(*b);
}
Vec3 PhysicsWorld::centerOfMass(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? b->com : Vec3{};
}
void PhysicsWorld::setCenterOfMass(BodyId id, Vec3 local) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setCenterOfMass", "no such body");
  if (!isFinite(local)) return w.warnBody(id, "setCenterOfMass", Impl::kNotFinite);
  // Switched off first; otherwise rebuildCompound would move the centre straight back to the
  // colliders' centroid.
  b->autoCom = false;
  w.shiftCenterOfMass(*b, local);
  w.rebuildCompound(*b);
  b->rigid->activate(true);
}
void PhysicsWorld::useAutomaticCenterOfMass(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "useAutomaticCenterOfMass", "no such body");
  b->autoCom = true;
  w.rebuildCompound(*b);
  b->rigid->activate(true);
}
bool PhysicsWorld::usesAutomaticCenterOfMass(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b && b->autoCom;
}
Vec3 PhysicsWorld::worldCenterOfMass(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? toVec(b->rigid->getCenterOfMassPosition()) : Vec3{};
}
Vec3 PhysicsWorld::inertia(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? b->inertia : Vec3{};
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b && b->type == BodyType::Kinematic;
}
void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setKinematic", "no such body");
  if (b->type == BodyType::Static) return w.warnBody(id, "setKinematic", "a static body stays static");
  BodyType type = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
  if (type == b->type) return;
  // A kinematic body may have been created with 0 kg, which a dynamic one cannot have, so it
  // becomes 1 kg.
  if (type == BodyType::Dynamic && b->mass <= 0) b->mass = 1;
  // Bullet keeps moving and still bodies in different lists: take it out and put it back.
  w.world->removeRigidBody(b->rigid.get());
  b->type = type;
  // The flags must be right before the body is added, as they decide which list it goes in. Adding
  // may change gravity and activation, so the same call is repeated afterwards.
  w.applyMotionType(*b);
  // Drops any kinematic move still pending, so it is not read as a velocity after the switch.
  b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
  w.world->addRigidBody(b->rigid.get(), 1, -1);
  w.applyMotionType(*b);
  for (ColliderId c : b->triggers) w.refreshProxy(w.colliders.get(c)->object.get());
}
bool PhysicsWorld::usesGravity(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b && b->useGravity;
}
void PhysicsWorld::setUseGravity(BodyId id, bool use) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setUseGravity", "no such body");
  b->useGravity = use;
  w.applyGravityFlag(*b);
  // A sleeping body would otherwise stay where it is after gravity is switched on or off.
  if (b->type == BodyType::Dynamic) b->rigid->activate(true);
}
AxisLock PhysicsWorld::frozenRotation(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? b->freeze : AxisLock{};
}
void PhysicsWorld::setFrozenRotation(BodyId id, AxisLock axes) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setFrozenRotation", "no such body");
  b->freeze = axes;
  w.applyAngularFactor(*b);
}
void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setDamping", "no such body");
  if (!isFinite(linear) || !isFinite(angular)) return w.warnBody(id, "setDamping", Impl::kNotFinite);
  if (linear < 0 || angular < 0) return w.warnBody(id, "setDamping", "damping must be at least 0");
  b->linearDamping = linear;
  b->angularDamping = angular;
  b->rigid->setDamping(dampingFraction(b->linearDamping), dampingFraction(b->angularDamping));
}
void PhysicsWorld::setSleepingAllowed(BodyId id, bool allowed) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "setSleepingAllowed", "no such body");
  b->canSleep = allowed;
  w.applySleep(*b);
}
bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  // Bullet marks static bodies as sleeping too; the type test keeps them from being reported.
  return b && b->type == BodyType::Dynamic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::wakeUp(BodyId id) {
  if (BodyRec* b = impl_->bodies.get(id); b && b->type != BodyType::Static) b->rigid->activate(true);
}

// Forces and torques add up until the next step uses them, so a lasting push has to be given each
// step. Impulses change the velocity at once: 10 N·s on 5 kg adds 2 m/s.
void PhysicsWorld::addForce(BodyId id, Vec3 force) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "addForce", "no such body");
  if (!isFinite(force)) return w.warnBody(id, "addForce", Impl::kNotFinite);
  b->rigid->applyCentralForce(toBt(force));
  b->rigid->activate(true);
}
void PhysicsWorld::addForceAtPoint(BodyId id, Vec3 force, Vec3 point) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "addForceAtPoint", "no such body");
  if (!isFinite(force) || !isFinite(point)) return w.warnBody(id, "addForceAtPoint", Impl::kNotFinite);
  // Bullet wants the point relative to the centre of mass, in world axes: 10 N along y applied 2 m
  // out along x also gives 20 N·m about z.
  b->rigid->applyForce(toBt(force), toBt(point) - b->rigid->getCenterOfMassPosition());
  b->rigid->activate(true);
}
void PhysicsWorld::addTorque(BodyId id, Vec3 torque) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "addTorque", "no such body");
  if (!isFinite(torque)) return w.warnBody(id, "addTorque", Impl::kNotFinite);
  b->rigid->applyTorque(toBt(torque));
  b->rigid->activate(true);
}
void PhysicsWorld::addImpulse(BodyId id, Vec3 impulse) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "addImpulse", "no such body");
  if (!isFinite(impulse)) return w.warnBody(id, "addImpulse", Impl::kNotFinite);
  b->rigid->applyCentralImpulse(toBt(impulse));
  b->rigid->activate(true);
}
void PhysicsWorld::addImpulseAtPoint(BodyId id, Vec3 impulse, Vec3 point) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "addImpulseAtPoint", "no such body");
  if (!isFinite(impulse) || !isFinite(point)) return w.warnBody(id, "addImpulseAtPoint", Impl::kNotFinite);
  b->rigid->applyImpulse(toBt(impulse), toBt(point) - b->rigid->getCenterOfMassPosition());
  // An impulse off the centre also adds spin, so the frozen axes are cleared again; `addImpulse`
  // acts through the centre and has no need to.
  w.zeroFrozenSpin(*b);
  b->rigid->activate(true);
}
void PhysicsWorld::addAngularImpulse(BodyId id, Vec3 impulse) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "addAngularImpulse", "no such body");
  if (!isFinite(impulse)) return w.warnBody(id, "addAngularImpulse", Impl::kNotFinite);
  b->rigid->applyTorqueImpulse(toBt(impulse));
  w.zeroFrozenSpin(*b);
  b->rigid->activate(true);
}

// Colliders

ColliderId PhysicsWorld::createCollider(const ColliderDesc& d, BodyId bodyId) {
  Impl& w = *impl_;
  BodyRec* body = nullptr;
  // An empty id asks for a collider fixed in the world. An id that is set but no longer names a
  // body is an error, not a fallback to that.
  if (bodyId.valid()) {
    body = w.bodies.get(bodyId);
    if (!body) {
      w.warnBody(bodyId, "createCollider", "no such body");
      return {};
    }
  }
  // Reports against the body when there is one and returns an empty id. It is used only before the
  // record is stored, so there is nothing to undo.
  auto fail = [&](std::string_view problem) {
    if (body) w.warnBody(bodyId, "createCollider", problem);
    else w.warnWorld("createCollider", problem);
    return ColliderId{};
  };
  if (!isFinite(d.pose.position) || !isFinite(d.pose.rotation) || !isFinite(d.friction) || !isFinite(d.restitution))
    return fail(Impl::kNotFinite);
  // The layer is used as a shift count and as a matrix index, so it has to be in range from here
  // on.
  if (d.layer < 0 || d.layer >= kLayerCount) return fail("layer must be 0..31");
  if (d.friction < 0 || d.restitution < 0) return fail("friction and restitution must be at least 0");

  ColliderRec rec;
  rec.body = bodyId;
  rec.pose = d.pose;
  rec.trigger = d.isTrigger;
  rec.layer = d.layer;
  rec.friction = d.friction;
  rec.restitution = d.restitution;
  rec.userData = d.userData;

  if (const auto* box = std::get_if<BoxShape>(&d.shape)) {
    Vec3 h = box->halfExtents;
    if (!isFinite(h) || h.x <= 0 || h.y <= 0 || h.z <= 0) return fail("box half extents must be above 0");
    rec.kind = ShapeKind::Box;
    rec.shape = std::make_unique<btBoxShape>(toBt(h));
    // Volume decides how much of the body's mass this collider carries and how strongly it pulls
    // an automatic centre: half extents of 0.5 make 1 m³.
    rec.volume = 8 * h.x * h.y * h.z;
  } else if (const auto* sphere = std::get_if<SphereShape>(&d.shape)) {
    if (!isFinite(sphere->radius) || sphere->radius <= 0) return fail("sphere radius must be above 0");
    rec.kind = ShapeKind::Sphere;
    rec.shape = std::make_unique<btSphereShape>(sphere->radius);
    rec.volume = 4.0f / 3.0f * kPi * sphere->radius * sphere->radius * sphere->radius;
  } else if (const auto* cap = std::get_if<CapsuleShape>(&d.shape)) {
    if (!isFinite(cap->radius) || !isFinite(cap->height) || cap->radius <= 0)
      return fail("capsule radius must be above 0");
    float r = cap->radius;
    // `height` includes both round ends while Bullet wants only the part between them. Radius 0.5
    // and height 2 leave 1 m; a height below the diameter leaves 0, which is a sphere.
    float cylinder = std::max(0.0f, cap->height - 2 * r);
    rec.kind = ShapeKind::Capsule;
    rec.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    rec.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  } else if (const auto* mesh = std::get_if<MeshShape>(&d.shape)) {
    if (mesh->vertices.empty() || mesh->indices.empty() || mesh->indices.size() % 3 != 0)
      return fail("a mesh needs vertices and a multiple of three indices");
    if (!mesh->uvs.empty() && mesh->uvs.size() != mesh->vertices.size())
      return fail("a mesh needs one uv per vertex (or none)");
    for (Vec3 v : mesh->vertices)
      if (!isFinite(v)) return fail("a mesh vertex is not a finite number");
    for (Vec2 uv : mesh->uvs)
      if (!isFinite(uv)) return fail("a mesh uv is not a finite number");
    // Bullet reads vertices through these indices without checking them, so one past the end would
    // read foreign memory.
    for (uint32_t i : mesh->indices)
      if (i >= mesh->vertices.size()) return fail("a mesh index is past the last vertex");
    Vec3 lo = mesh->vertices.front(), hi = lo;
    for (Vec3 v : mesh->vertices) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    Vec3 ext = hi - lo;
    // A mesh may lie far from its own origin, so the middle of its bounds is kept for the centroid
    // and inertia sums.
    rec.center = (lo + hi) * 0.5f;
    // The volume of the bounding box stands in for the mesh's own. The 1 mm minimum per side keeps
    // flat meshes above zero: a 2 x 2 m plane counts as 0.004 m³.
    rec.volume = std::max(ext.x, 1e-3f) * std::max(ext.y, 1e-3f) * std::max(ext.z, 1e-3f);
    rec.vertices = mesh->vertices;
    rec.uvs = mesh->uvs;
    if (body && body->type == BodyType::Dynamic && !d.isTrigger) {
      // Bullet has no moving triangle soup worth the cost: a dynamic body collides with the hull.
      rec.kind = ShapeKind::HullMesh;
      auto hull =
          std::make_unique<btConvexHullShape>(&rec.vertices[0].x, static_cast<int>(rec.vertices.size()), sizeof(Vec3));
      hull->optimizeConvexHull();
      rec.shape = std::move(hull);
    } else {
      rec.kind = ShapeKind::Mesh;
      // Bullet does not copy the mesh: `part` points into `rec.vertices` and `rec.indices`, which
      // must therefore live as long as the shape and not be resized.
      rec.indices.assign(mesh->indices.begin(), mesh->indices.end());
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(rec.indices.size() / 3);
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(rec.indices.data());
      part.m_triangleIndexStride = 3 * sizeof(int);
      part.m_numVertices = static_cast<int>(rec.vertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(rec.vertices.data());
      part.m_vertexStride = sizeof(Vec3);
      part.m_indexType = PHY_INTEGER;
      part.m_vertexType = PHY_FLOAT;
      rec.meshArray = std::make_unique<btTriangleIndexVertexArray>();
      rec.meshArray->addIndexedMesh(part, PHY_INTEGER);
      bool quantized = rec.indices.size() / 3 <= kMaxQuantizedTriangles;
      rec.shape = std::make_unique<btBvhTriangleMeshShape>(rec.meshArray.get(), quantized, true);
    }
  } else if (const auto* field = std::get_if<HeightFieldShape>(&d.shape)) {
    if (body && body->type != BodyType::Static) return fail("a height field cannot move: make it static");
    if (field->columns < 2 || field->rows < 2 ||
        field->heights.size() != static_cast<size_t>(field->columns) * static_cast<size_t>(field->rows))
      return fail("a height field needs at least 2x2 samples and rows * columns heights");
    if (!isFinite(field->sizeX) || !isFinite(field->sizeZ) || field->sizeX <= 0 || field->sizeZ <= 0)
      return fail("height field size must be above 0");
    // Starts at opposite extremes so the first sample sets both. The range is needed twice: for
    // the shape's bounds and for undoing Bullet's vertical centring.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (float h : field->heights) {
      if (!std::isfinite(h)) return fail("a height is not a finite number");
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    rec.kind = ShapeKind::HeightField;
    rec.heights = field->heights;
    rec.sizeX = field->sizeX;
    rec.sizeZ = field->sizeZ;
    auto shape =
        std::make_unique<btHeightfieldTerrainShape>(field->columns, field->rows, rec.heights.data(), lo, hi, 1, false);
    // Bullet spaces samples 1 m apart, so the scale is the distance between them. There is one gap
    // fewer than samples: 5 columns over 8 m are 2 m apart.
    shape->setLocalScaling(btVector3(field->sizeX / static_cast<float>(field->columns - 1), 1.0f,
                                     field->sizeZ / static_cast<float>(field->rows - 1)));
    shape->buildAccelerator();
    rec.shape = std::move(shape);
    // Bullet centres the grid on its bounds; ours starts at the collider's origin.
    rec.offset = translation({field->sizeX * 0.5f, (lo + hi) * 0.5f, field->sizeZ * 0.5f});
    rec.volume = 0;
  }

  // Moving a vector keeps its buffer, so the pointers Bullet holds into the heights, vertices and
  // indices stay good after this.
  ColliderId id = w.colliders.add(std::move(rec));
  ColliderRec& c = *w.colliders.get(id);
  c.id = id;
  // A solid on a body has no object of its own, so its shape carries the slot that leads back to
  // the record.
  c.shape->setUserIndex(static_cast<int>(id.index));
  // Triggers and colliders without a body get their own collision object. A solid on a body
  // becomes a child of its compound instead, and `c->object` stays null; the functions below tell
  // the two apart by that.
  bool ownObject = c.trigger || !body;
  if (ownObject) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(kColliderObject);
    c.object->setUserIndex2(static_cast<int>(id.index));
    c.object->setFriction(c.friction);
    c.object->setRestitution(c.restitution);
    // A trigger on a body moves with it, so it is kinematic and kept awake; without a body it
    // stays put. Triggers report overlaps but push nothing.
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(w.colliderTransform(c) * c.offset);
    // Still things sleep, so resting bodies do not keep re-testing them.
    c.object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    w.world->addCollisionObject(c.object.get(), 1, -1);
    if (body) body->triggers.push_back(id);
  } else {
    body->solids.push_back(id);
    w.rebuildCompound(*body);
  }
  return id;
}

void PhysicsWorld::destroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderRec* c = w.colliders.get(id);
  if (!c) return w.warnCollider(id, "destroyCollider", "no such collider");
  BodyRec* body = w.bodies.get(c->body);
  // A character's solid capsule cannot be taken away on its own; triggers on the same body can.
  if (body && body->character && !c->trigger)
    return w.warnCollider(id, "destroyCollider", "it is a character's capsule: destroy the character");
  if (c->object) {
    w.world->removeCollisionObject(c->object.get());
    if (body) std::erase(body->triggers, id);
    // Only a solid, fixed collider can have held something up, so nothing is woken for triggers.
    // Neighbours of a solid on a body are not woken here either.
    if (!body && !c->trigger) w.wakeAround(*c->object);
  }
  // Noted now, because `c` is gone once the record is removed.
  bool solid = !c->object;
  w.forgetPairsOf(id.index);
  w.colliders.remove(id);
  if (solid && body) {
    std::erase(body->solids, id);
    w.rebuildCompound(*body);
  }
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->colliders.contains(id); }
BodyId PhysicsWorld::colliderBody(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  return c ? c->body : BodyId{};
}
uint64_t PhysicsWorld::userData(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  return c ? c->userData : 0;
}
void PhysicsWorld::setUserData(ColliderId id, uint64_t data) {
  if (ColliderRec* c = impl_->colliders.get(id)) c->userData = data;
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  return c && c->trigger;
}
int PhysicsWorld::layer(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  return c ? c->layer : 0;
}
void PhysicsWorld::setLayer(ColliderId id, int layer) {
  Impl& w = *impl_;
  ColliderRec* c = w.colliders.get(id);
  if (!c) return w.warnCollider(id, "setLayer", "no such collider");
  if (layer < 0 || layer >= kLayerCount) return w.warnCollider(id, "setLayer", "layers are 0..31");
  if (c->layer == layer) return;
  c->layer = layer;
  // With its own object, the collider's proxy is refreshed directly. Otherwise the body's combined
  // bits are recomputed first and its shared proxy refreshed after.
  if (c->object) {
    w.refreshProxy(c->object.get());
  } else if (BodyRec* b = w.bodies.get(c->body)) {
    w.updateLayerBits(*b);
    w.refreshProxy(b->rigid.get());
  }
}
float PhysicsWorld::friction(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  return c ? c->friction : 0;
}
void PhysicsWorld::setFriction(ColliderId id, float friction) {
  Impl& w = *impl_;
  ColliderRec* c = w.colliders.get(id);
  if (!c) return w.warnCollider(id, "setFriction", "no such collider");
  if (!isFinite(friction) || friction < 0)
    return w.warnCollider(id, "setFriction", "friction must be a number of at least 0");
  c->friction = friction;
  // A solid on a body has no Bullet object to hold the value, so it is kept in the record alone;
  // restitution works the same way.
  if (c->object) c->object->setFriction(friction);
}
void PhysicsWorld::setRestitution(ColliderId id, float restitution) {
  Impl& w = *impl_;
  ColliderRec* c = w.colliders.get(id);
  if (!c) return w.warnCollider(id, "setRestitution", "no such collider");
  if (!isFinite(restitution) || restitution < 0)
    return w.warnCollider(id, "setRestitution", "restitution must be a number of at least 0");
  c->restitution = restitution;
  if (c->object) c->object->setRestitution(restitution);
}
void PhysicsWorld::setLocalPose(ColliderId id, Pose pose) {
  Impl& w = *impl_;
  ColliderRec* c = w.colliders.get(id);
  if (!c) return w.warnCollider(id, "setLocalPose", "no such collider");
  if (!isFinite(pose.position) || !isFinite(pose.rotation)) return w.warnCollider(id, "setLocalPose", Impl::kNotFinite);
  c->pose = pose;
  if (c->object) {
    // Without a body the collider is part of the fixed world, so sleepers are woken both where it
    // was and where it goes.
    bool still = !w.bodies.get(c->body);
    if (still) w.wakeAround(*c->object);
    c->object->setWorldTransform(w.colliderTransform(*c) * c->offset);
    w.world->updateSingleAabb(c->object.get());
    if (still) w.wakeAround(*c->object);
  } else if (BodyRec* b = w.bodies.get(c->body)) {
    // Moving one child can shift the centre of mass and changes the inertia, so the whole compound
    // is rebuilt.
    w.rebuildCompound(*b);
  }
}
Pose PhysicsWorld::worldPose(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  if (!c) return {};
  // Leaves out `c->offset`, so a height field reports the corner its samples start from and not
  // the middle of its bounds, where Bullet keeps it.
  btTransform t = impl_->colliderTransform(*c);
  return {toVec(t.getOrigin()), toQuat(t.getRotation())};
}

}  // namespace snow
