#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/physics/character_motor.h"
#include "platform/physics/fault_log.h"
#include "platform/physics/handle_pool.h"
#include "platform/physics/wheel_model.h"

namespace snow {
namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) {
  Quat n = q.normalized();
  return {n.x, n.y, n.z, n.w};
}
Quat toQuat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }
btTransform toBt(const Pose& p) { return toBt(p.position, p.rotation); }
btTransform translation(Vec3 v) { return btTransform(btQuaternion::getIdentity(), toBt(v)); }

// Which of our records a Bullet object stands for (its user index).
enum ObjectKind : int { kNoObject = 0, kBodyObject = 1, kColliderObject = 2 };
// Subjects of warnings.
enum SubjectKind : int { kWorldSubject, kBodySubject, kColliderSubject, kJointSubject,
                         kWheelSubject, kCharacterSubject };

// Contacts closer than this count as touching (Bullet keeps points a little beyond contact).
constexpr float kTouchDistance = 0.01f;
// Share of a joint's drift corrected per step. Bullet's 0.2 let a whipping two-link chain
// stretch by 6 cm; 0.5 halves that (more solver iterations did not help).
constexpr float kJointErp = 0.5f;
// Sub-steps of the tyre solve per physics step.
constexpr int kTyreSubsteps = 8;
// Bump stop when a wheel is pushed past full compression, relative to the spring.
constexpr float kBumpStopFactor = 5.0f;
// A tyre slower than this over the ground holds on to where it stands (lengthwise only
// while braked); pulled further than the deflection, it lets go.
constexpr float kStickSpeed = 0.1f;        // m/s
constexpr float kStickDeflection = 0.05f;  // m
constexpr float kStickBias = 0.3f;         // share of the offset taken back per step
// Bullet's defaults (0.8 m/s, 1 rad/s for two seconds) put a slowly sliding crate to sleep.
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s
// Quantised mesh trees index at most this many triangles.
constexpr size_t kMaxQuantizedTriangles = (size_t{1} << 21) - 1;

float dampingFraction(float perSecond) {
  return std::clamp(1.0f - std::exp(-std::max(0.0f, perSecond)), 0.0f, 0.999f);
}

uint64_t pairKey(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }

}  // namespace

// What the world keeps per handle. A named namespace, not an anonymous one: the world's
// Impl holds these, and a name of their own keeps them apart from any other file's records.
namespace bullet_world_records {

enum class ShapeKind { Box, Sphere, Capsule, Mesh, HullMesh, HeightField };

struct ColliderRec {
  ColliderId id;
  ShapeKind kind = ShapeKind::Box;
  BodyId body;
  Pose pose;
  bool trigger = false;
  int layer = 0;
  float friction = 0.6f;
  float restitution = 0;
  uint64_t userData = 0;
  btTransform offset = btTransform::getIdentity();  // shape frame in the collider frame
  Vec3 center;  // of the shape, collider space (meshes need not be centred on their origin)
  float volume = 0;
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::vector<Vec2> uvs;
  std::vector<float> heights;
  float sizeX = 0, sizeZ = 0;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static solids and triggers have their own
  bool concave() const { return kind == ShapeKind::Mesh || kind == ShapeKind::HeightField; }
};

struct BodyRec {
  BodyType type = BodyType::Dynamic;
  float mass = 1;
  Vec3 com;
  bool autoCom = false;
  bool useGravity = true;
  AxisLock freeze;
  bool canSleep = true;
  float linearDamping = 0, angularDamping = 0;
  uint64_t userData = 0;
  bool character = false;
  Vec3 inertia{1, 1, 1};
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderId> solids;    // in compound child order
  std::vector<ColliderId> triggers;
  std::vector<WheelId> wheels;
  std::vector<JointId> joints;
  uint32_t layerBits = 0, collideBits = 0;
  btVector3 preStepLinear{0, 0, 0}, preStepAngular{0, 0, 0};
  btTransform lastGood = btTransform::getIdentity();
};

struct JointRec {
  JointType type = JointType::Ball;
  BodyId bodyA, bodyB;
  btTransform frameA, frameB;  // in each body's origin space (world space for no body)
  std::unique_ptr<btTypedConstraint> constraint;
};

struct WheelRec {
  BodyId body;
  WheelDesc desc;
  float motor = 0, brake = 0, steer = 0;
  float omega = 0, spin = 0;  // rad/s, rad
  // This step's ground, from the ray.
  bool hit = false;
  float hitDistance = 0;
  btVector3 hitPoint{0, 0, 0}, hitNormal{0, 1, 0};
  ColliderId hitCollider;
  BodyId hitBody;
  uint64_t hitUserData = 0;
  float hitFriction = 1;
  // Where a standing tyre holds on, in the ground body's origin space (world for static ground).
  bool anchored = false;
  BodyId anchorBody;
  btVector3 anchor{0, 0, 0};
  WheelState state;
};

struct CharacterRec {
  CharacterDesc desc;
  BodyId body;
  ColliderId collider;
  Vec3 position;
  bool grounded = false;
};

}  // namespace bullet_world_records

using namespace bullet_world_records;

struct PhysicsWorld::Impl {
  struct PairFilter : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                               static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  // Runs Bullet's narrow phase, then applies what it cannot: per-collider layers inside
  // one body, and per-collider friction.
  struct Dispatcher : btCollisionDispatcher {
    Impl* impl;
    btManifoldArray scratch;
    Dispatcher(btCollisionConfiguration* config, Impl* owner)
        : btCollisionDispatcher(config), impl(owner) {
      setNearCallback(&Dispatcher::nearCallback);
    }
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
      btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
      static_cast<Dispatcher&>(dispatcher).impl->adjustContacts(pair);
    }
  };

  // What the pair filter and queries need to know about a Bullet object.
  struct ObjectInfo {
    bool valid = false;
    bool trigger = false;
    bool dynamic = false;
    bool movable = false;
    int64_t owner = -1;  // body slot, -1 for none
    uint32_t layerBits = 0, collideBits = 0;
  };

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter pairFilter;
  std::unique_ptr<btRigidBody> anchor;  // the world side of joints with one body

  HandlePool<BodyRec, BodyId> bodies;
  HandlePool<ColliderRec, ColliderId> colliders;
  HandlePool<JointRec, JointId> joints;
  HandlePool<WheelRec, WheelId> wheels;
  HandlePool<CharacterRec, CharacterId> characters;

  std::array<uint32_t, kLayerCount> matrix;
  Vec3 gravity{0, -9.81f, 0};
  FaultLog faults;
  uint64_t steps = 0;

  std::vector<CollisionEvent> collisionEvents;
  std::vector<TriggerEvent> triggerEvents;
  std::vector<uint64_t> touching, touchingBefore, overlapping, overlappingBefore;
  struct PendingPoint {
    uint64_t key;
    ColliderId a, b;
    ContactPoint point;
  };
  std::vector<PendingPoint> pending;

  Impl() {
    matrix.fill(kAllLayers);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), this);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    pairFilter.impl = this;
    world->getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Static objects are refreshed by hand when they move: a big terrain costs nothing per step.
    world->setForceUpdateAllAabbs(false);
    world->setGravity(toBt(gravity));
    world->getSolverInfo().m_erp = kJointErp;
    anchor = std::make_unique<btRigidBody>(0.0f, nullptr, nullptr);
  }

  ~Impl() {
    for (int i = world->getNumConstraints() - 1; i >= 0; --i)
      world->removeConstraint(world->getConstraint(i));
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = objects.size() - 1; i >= 0; --i) world->removeCollisionObject(objects[i]);
  }

  // Warnings
  template <class Id>
  static std::string describe(const char* kind, Id id) {
    std::ostringstream s;
    s << kind << " #" << id.index;
    return s.str();
  }
  void warn(int subject, uint32_t index, uint32_t generation, std::string_view call,
            const std::string& who, std::string_view problem, bool ignored = true) {
    std::ostringstream s;
    s << "physics: " << call << " on " << who << ": " << problem;
    if (ignored) s << "; call ignored";
    faults.report(subject, index, generation, call, s.str());
  }
  // Creation problems are told apart by what was wrong, so each bad asset gets its line.
  void warnWorld(std::string_view call, std::string_view problem) {
    std::ostringstream s;
    s << "physics: " << call << ": " << problem << "; call ignored";
    faults.report(kWorldSubject, 0, 0, s.str(), s.str());
  }
  void warnBody(BodyId id, std::string_view call, std::string_view problem) {
    std::string who = describe("body", id);
    if (const BodyRec* b = bodies.get(id)) who += " (userData " + std::to_string(b->userData) + ")";
    warn(kBodySubject, id.index, id.generation, call, who, problem);
  }
  void warnCollider(ColliderId id, std::string_view call, std::string_view problem) {
    std::string who = describe("collider", id);
    if (const ColliderRec* c = colliders.get(id))
      who += " (userData " + std::to_string(c->userData) + ")";
    warn(kColliderSubject, id.index, id.generation, call, who, problem);
  }
  void warnWheel(WheelId id, std::string_view call, std::string_view problem) {
    warn(kWheelSubject, id.index, id.generation, call, describe("wheel", id), problem);
  }
  void warnCharacter(CharacterId id, std::string_view call, std::string_view problem) {
    warn(kCharacterSubject, id.index, id.generation, call, describe("character", id), problem);
  }
  static constexpr const char* kNotFinite = "a value is not a finite number";

  // Object classification
  ObjectInfo info(const btCollisionObject* obj) const {
    ObjectInfo i;
    if (!obj) return i;
    uint32_t slot = static_cast<uint32_t>(obj->getUserIndex2());
    if (obj->getUserIndex() == kBodyObject) {
      const BodyRec* b = bodies.atIndex(slot);
      if (!b) return i;
      i.valid = true;
      i.dynamic = b->type == BodyType::Dynamic;
      i.movable = b->type != BodyType::Static;
      i.owner = slot;
      i.layerBits = b->layerBits;
      i.collideBits = b->collideBits;
    } else if (obj->getUserIndex() == kColliderObject) {
      const ColliderRec* c = colliders.atIndex(slot);
      if (!c) return i;
      i.valid = true;
      i.trigger = c->trigger;
      i.layerBits = 1u << c->layer;
      i.collideBits = matrix[c->layer];
      if (const BodyRec* b = bodies.get(c->body)) {
        i.owner = c->body.index;
        i.dynamic = b->type == BodyType::Dynamic;
        i.movable = b->type != BodyType::Static;
      }
    }
    return i;
  }

  bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    ObjectInfo ia = info(a), ib = info(b);
    if (!ia.valid || !ib.valid) return false;
    if (ia.trigger && ib.trigger) return false;
    if (ia.owner >= 0 && ia.owner == ib.owner) return false;
    if (ia.trigger || ib.trigger) {
      if (!ia.movable && !ib.movable) return false;
    } else if (!ia.dynamic && !ib.dynamic) {
      return false;
    }
    return (ia.layerBits & ib.collideBits) != 0;
  }

  bool objectPasses(const btCollisionObject* obj, const QueryFilter& f) const {
    ObjectInfo i = info(obj);
    if (!i.valid) return false;
    if (i.trigger && !f.hitTriggers) return false;
    if (f.ignoreBody.valid() && i.owner == static_cast<int64_t>(f.ignoreBody.index) &&
        bodies.contains(f.ignoreBody))
      return false;
    return (i.layerBits & f.layerMask) != 0;
  }

  // The collider a hit or contact on `obj` belongs to; part/index as Bullet reports them.
  ColliderId colliderOf(const btCollisionObject* obj, int part, int index) const {
    if (!obj) return {};
    uint32_t slot = static_cast<uint32_t>(obj->getUserIndex2());
    if (obj->getUserIndex() == kColliderObject) {
      return colliders.atIndex(slot) ? colliders.idAt(slot) : ColliderId{};
    }
    if (obj->getUserIndex() != kBodyObject) return {};
    const BodyRec* b = bodies.atIndex(slot);
    if (!b || b->solids.empty()) return {};
    if (part < 0 && index >= 0 && static_cast<size_t>(index) < b->solids.size())
      return b->solids[static_cast<size_t>(index)];
    // A triangle inside a compound child: Bullet reports the triangle, not the child.
    for (ColliderId c : b->solids)
      if (const ColliderRec* r = colliders.get(c); r && r->concave()) return c;
    return b->solids.front();
  }

  // Body helpers
  btTransform originTransform(const BodyRec& b) const {
    return b.rigid->getWorldTransform() * translation(-b.com);
  }

  btTransform colliderTransform(const ColliderRec& c) const {
    if (const BodyRec* b = bodies.get(c.body)) return originTransform(*b) * toBt(c.pose);
    return toBt(c.pose);
  }

  void refreshProxy(btCollisionObject* obj) {
    if (obj->getBroadphaseHandle()) world->refreshBroadphaseProxy(obj);
  }

  void updateLayerBits(BodyRec& b) {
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
  void updateMassProperties(BodyRec& b) {
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    float totalVolume = 0;
    for (ColliderId id : b.solids) totalVolume += colliders.get(id)->volume;
    for (ColliderId id : b.solids) {
      const ColliderRec* c = colliders.get(id);
      float share = totalVolume > 0 ? c->volume / totalVolume
                                    : 1.0f / static_cast<float>(b.solids.size());
      float m = b.mass * share;
      btVector3 local;
      c->shape->calculateLocalInertia(m, local);
      btMatrix3x3 rot = (toBt(c->pose) * c->offset).getBasis();
      btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      btMatrix3x3 rotated = rot * diag * rot.transpose();
      btVector3 d = toBt(c->pose.position + c->pose.rotation * c->center - b.com);
      float d2 = d.length2();
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
          tensor[r][k] += rotated[r][k] + m * ((r == k ? d2 : 0.0f) - d[r] * d[k]);
    }
    if (b.solids.empty()) {
      float s = 0.4f * b.mass * 0.25f;  // a 0.5 m ball
      tensor = btMatrix3x3(s, 0, 0, 0, s, 0, 0, 0, s);
    }
    float floor = 1e-4f * std::max(b.mass, 1e-3f);
    b.inertia = {std::max(tensor[0][0], floor), std::max(tensor[1][1], floor),
                 std::max(tensor[2][2], floor)};
    applyMotionType(b);
  }

  void applyMotionType(BodyRec& b) {
    btRigidBody& r = *b.rigid;
    int flags = r.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.type == BodyType::Dynamic) {
      r.setMassProps(b.mass, toBt(b.inertia));
      r.setCollisionFlags(flags);
    } else {
      r.setMassProps(0, btVector3(0, 0, 0));
      r.setCollisionFlags(flags | (b.type == BodyType::Kinematic
                                       ? btCollisionObject::CF_KINEMATIC_OBJECT
                                       : btCollisionObject::CF_STATIC_OBJECT));
    }
    r.updateInertiaTensor();
    applyGravityFlag(b);
    applySleep(b);
  }

  void applyGravityFlag(BodyRec& b) {
    btRigidBody& r = *b.rigid;
    r.setFlags(b.useGravity ? r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                            : r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r.setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
  }

  void applySleep(BodyRec& b) {
    btRigidBody& r = *b.rigid;
    if (b.type == BodyType::Static) return;
    bool awake = b.type == BodyType::Kinematic || !b.canSleep || !b.wheels.empty();
    if (awake) {
      r.forceActivationState(DISABLE_DEACTIVATION);
    } else if (r.getActivationState() == DISABLE_DEACTIVATION) {
      r.forceActivationState(ACTIVE_TAG);
      r.setDeactivationTime(0);
    }
  }

  void applyAngularFactor(BodyRec& b) {
    b.rigid->setAngularFactor(btVector3(b.freeze.x ? 0.0f : 1.0f, b.freeze.y ? 0.0f : 1.0f,
                                        b.freeze.z ? 0.0f : 1.0f));
    zeroFrozenSpin(b);
  }

  void zeroFrozenSpin(BodyRec& b) {
    if (!b.freeze.any()) return;
    btVector3 w = b.rigid->getAngularVelocity();
    if (b.freeze.x) w.setX(0);
    if (b.freeze.y) w.setY(0);
    if (b.freeze.z) w.setZ(0);
    b.rigid->setAngularVelocity(w);
  }

  // Moves the centre of mass, leaving the body's origin and its material's motion alone.
  void shiftCenterOfMass(BodyRec& b, Vec3 local) {
    btTransform origin = originTransform(b);
    btVector3 oldCom = b.rigid->getCenterOfMassPosition();
    b.com = local;
    btTransform t = origin * translation(local);
    btVector3 v = b.rigid->getLinearVelocity() + b.rigid->getAngularVelocity().cross(t.getOrigin() - oldCom);
    b.rigid->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    b.rigid->setLinearVelocity(v);
    for (JointId j : b.joints) refreshJointFrames(*joints.get(j));
  }

  Vec3 colliderCentroid(const BodyRec& b) const {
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

  void rebuildCompound(BodyRec& b) {
    if (b.autoCom) {
      Vec3 centroid = colliderCentroid(b);
      if (!(centroid == b.com)) shiftCenterOfMass(b, centroid);
    }
    btCompoundShape& shape = *b.compound;
    while (shape.getNumChildShapes() > 0) shape.removeChildShapeByIndex(shape.getNumChildShapes() - 1);
    for (ColliderId id : b.solids) {
      ColliderRec* c = colliders.get(id);
      shape.addChildShape(translation(-b.com) * toBt(c->pose) * c->offset, c->shape.get());
    }
    shape.recalculateLocalAabb();
    updateLayerBits(b);
    updateMassProperties(b);
    // Stale child indices in cached contacts would name the wrong colliders.
    refreshProxy(b.rigid.get());
    if (b.rigid->getBroadphaseHandle()) world->updateSingleAabb(b.rigid.get());
  }

  // Sleeping bodies do not notice the world changing under them: wake those near a static
  // thing that moved or went away.
  void wakeAround(const btCollisionObject& obj) {
    struct Waker : btBroadphaseAabbCallback {
      bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!o->isStaticOrKinematicObject()) o->activate(true);
        return true;
      }
    } waker;
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    btVector3 margin(0.1f, 0.1f, 0.1f);
    broadphase->aabbTest(lo - margin, hi + margin, waker);
  }

  void syncTriggers(BodyRec& b) {
    if (b.triggers.empty()) return;
    btTransform origin = originTransform(b);
    for (ColliderId id : b.triggers) {
      ColliderRec* c = colliders.get(id);
      c->object->setWorldTransform(origin * toBt(c->pose) * c->offset);
      world->updateSingleAabb(c->object.get());
    }
  }

  void placeBody(BodyRec& b, const btTransform& origin, bool teleport) {
    if (b.type == BodyType::Static) wakeAround(*b.rigid);
    btTransform t = origin * translation(b.com);
    b.rigid->setWorldTransform(t);
    if (teleport) b.rigid->setInterpolationWorldTransform(t);
    if (b.rigid->getBroadphaseHandle()) world->updateSingleAabb(b.rigid.get());
    syncTriggers(b);
    if (b.type != BodyType::Static)
      b.rigid->activate(true);
    else
      wakeAround(*b.rigid);
  }

  void refreshJointFrames(JointRec& j) {
    const BodyRec* a = bodies.get(j.bodyA);
    const BodyRec* b = bodies.get(j.bodyB);
    btTransform fa = translation(-a->com) * j.frameA;
    btTransform fb = b ? translation(-b->com) * j.frameB : j.frameB;
    switch (j.type) {
      case JointType::Ball: {
        auto* p = static_cast<btPoint2PointConstraint*>(j.constraint.get());
        p->setPivotA(fa.getOrigin());
        p->setPivotB(fb.getOrigin());
        break;
      }
      case JointType::Hinge:
        static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(fa, fb);
        break;
      case JointType::Fixed:
        static_cast<btFixedConstraint*>(j.constraint.get())->setFrames(fa, fb);
        break;
    }
  }

  void removeJoint(JointId id) {
    JointRec* j = joints.get(id);
    if (!j) return;
    world->removeConstraint(j->constraint.get());
    for (BodyId owner : {j->bodyA, j->bodyB}) {
      if (BodyRec* b = bodies.get(owner)) std::erase(b->joints, id);
    }
    joints.remove(id);
  }

  void forgetPairsOf(uint32_t colliderIndex) {
    auto involves = [colliderIndex](uint64_t key) {
      return static_cast<uint32_t>(key >> 32) == colliderIndex ||
             static_cast<uint32_t>(key) == colliderIndex;
    };
    std::erase_if(touchingBefore, involves);
    std::erase_if(overlappingBefore, involves);
  }

  // Contacts
  void adjustContacts(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    dispatcher->scratch.resize(0);
    pair.m_algorithm->getAllContactManifolds(dispatcher->scratch);
    for (int m = 0; m < dispatcher->scratch.size(); ++m) {
      btPersistentManifold* manifold = dispatcher->scratch[m];
      for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
        btManifoldPoint& pt = manifold->getContactPoint(p);
        const ColliderRec* a = colliders.get(colliderOf(manifold->getBody0(), pt.m_partId0, pt.m_index0));
        const ColliderRec* b = colliders.get(colliderOf(manifold->getBody1(), pt.m_partId1, pt.m_index1));
        if (!a || !b) continue;
        if (!a->trigger && !b->trigger && (matrix[a->layer] & (1u << b->layer)) == 0) {
          manifold->removeContactPoint(p);
          continue;
        }
        pt.m_combinedFriction = 0.5f * (a->friction + b->friction);
        pt.m_combinedRestitution = std::max(a->restitution, b->restitution);
      }
    }
  }

  Vec3 preStepPointVelocity(BodyId id, const btVector3& point) const {
    const BodyRec* b = bodies.get(id);
    if (!b) return {};
    if (b->type != BodyType::Dynamic) return toVec(b->rigid->getVelocityInLocalPoint(
                                            point - b->rigid->getCenterOfMassPosition()));
    btVector3 rel = point - b->rigid->getCenterOfMassPosition();
    return toVec(b->preStepLinear + b->preStepAngular.cross(rel));
  }

  void gatherEvents() {
    touching.clear();
    overlapping.clear();
    pending.clear();
    int count = dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m) {
      btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
      const btCollisionObject* o0 = manifold->getBody0();
      const btCollisionObject* o1 = manifold->getBody1();
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& pt = manifold->getContactPoint(p);
        ColliderId c0 = colliderOf(o0, pt.m_partId0, pt.m_index0);
        ColliderId c1 = colliderOf(o1, pt.m_partId1, pt.m_index1);
        const ColliderRec* r0 = colliders.get(c0);
        const ColliderRec* r1 = colliders.get(c1);
        if (!r0 || !r1) continue;
        float distance = pt.getDistance();
        if (r0->trigger || r1->trigger) {
          if (distance >= 0) continue;
          overlapping.push_back(r0->trigger ? pairKey(c0.index, c1.index) : pairKey(c1.index, c0.index));
          continue;
        }
        if (distance > kTouchDistance) continue;
        // A is the collider with the lower slot, so events do not depend on Bullet's pair order.
        bool swap = c1.index < c0.index;
        ContactPoint cp;
        cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        cp.normal = toVec(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
        cp.separation = distance;
        ColliderId a = swap ? c1 : c0, b = swap ? c0 : c1;
        uint64_t key = pairKey(a.index, b.index);
        touching.push_back(key);
        pending.push_back({key, a, b, cp});
      }
    }
    auto sortUnique = [](std::vector<uint64_t>& v) {
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    sortUnique(touching);
    sortUnique(overlapping);

    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingPoint& x, const PendingPoint& y) { return x.key < y.key; });
    for (size_t i = 0; i < pending.size();) {
      size_t j = i;
      while (j < pending.size() && pending[j].key == pending[i].key) ++j;
      if (!std::binary_search(touchingBefore.begin(), touchingBefore.end(), pending[i].key))
        collisionEvents.push_back(makeCollision(i, j));
      i = j;
    }

    for (uint64_t key : overlapping)
      if (!std::binary_search(overlappingBefore.begin(), overlappingBefore.end(), key))
        triggerEvents.push_back(makeTrigger(key, TriggerEvent::Kind::Enter));
    for (uint64_t key : overlappingBefore)
      if (!std::binary_search(overlapping.begin(), overlapping.end(), key))
        triggerEvents.push_back(makeTrigger(key, TriggerEvent::Kind::Exit));

    std::swap(touching, touchingBefore);
    std::swap(overlapping, overlappingBefore);
  }

  CollisionEvent makeCollision(size_t first, size_t last) const {
    CollisionEvent e;
    e.colliderA = pending[first].a;
    e.colliderB = pending[first].b;
    const ColliderRec* a = colliders.get(e.colliderA);
    const ColliderRec* b = colliders.get(e.colliderB);
    e.bodyA = a->body;
    e.bodyB = b->body;
    e.userDataA = a->userData;
    e.userDataB = b->userData;
    Vec3 sum;
    for (size_t i = first; i < last; ++i) {
      if (e.pointCount < static_cast<int>(e.points.size())) e.points[e.pointCount++] = pending[i].point;
      btVector3 p = toBt(pending[i].point.point);
      sum += preStepPointVelocity(e.bodyA, p) - preStepPointVelocity(e.bodyB, p);
    }
    e.relativeVelocity = sum / static_cast<float>(last - first);
    e.relativeSpeed = e.relativeVelocity.length();
    return e;
  }

  TriggerEvent makeTrigger(uint64_t key, TriggerEvent::Kind kind) const {
    TriggerEvent e;
    e.kind = kind;
    uint32_t t = static_cast<uint32_t>(key >> 32), o = static_cast<uint32_t>(key);
    e.trigger = colliders.idAt(t);
    e.other = colliders.idAt(o);
    if (const ColliderRec* c = colliders.atIndex(t)) {
      e.triggerBody = c->body;
      e.triggerUserData = c->userData;
    }
    if (const ColliderRec* c = colliders.atIndex(o)) {
      e.otherBody = c->body;
      e.otherUserData = c->userData;
    }
    return e;
  }

  // Queries
  RaycastHit makeHit(const btCollisionObject* obj, int part, int index, const btVector3& point,
                     const btVector3& normal, float distance) const {
    const ColliderRec* c = colliders.get(colliderOf(obj, part, index));
    if (!c) {
      RaycastHit h;
      h.point = toVec(point);
      h.normal = toVec(normal);
      h.distance = distance;
      return h;
    }
    return makeHit(*c, part, index, point, normal, distance);
  }

  RaycastHit makeHit(const ColliderRec& rec, int part, int index, const btVector3& point,
                     const btVector3& normal, float distance) const {
    RaycastHit h;
    h.point = toVec(point);
    h.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
    h.distance = distance;
    h.collider = rec.id;
    const ColliderRec* c = &rec;
    h.body = c->body;
    h.userData = c->userData;
    if (c->kind == ShapeKind::HeightField) {
      btVector3 local = colliderTransform(*c).inverse() * point;
      h.textureCoord = {std::clamp(local.x() / c->sizeX, 0.0f, 1.0f),
                        std::clamp(local.z() / c->sizeZ, 0.0f, 1.0f)};
    } else if (c->kind == ShapeKind::Mesh && part >= 0 && index >= 0 &&
               static_cast<size_t>(index) * 3 + 2 < c->indices.size()) {
      h.triangleIndex = index;
      btVector3 local = colliderTransform(*c).inverse() * point;
      size_t t = static_cast<size_t>(index) * 3;
      int ia = c->indices[t], ib = c->indices[t + 1], ic = c->indices[t + 2];
      h.barycentric = barycentric(toVec(local), c->vertices[ia], c->vertices[ib], c->vertices[ic]);
      if (!c->uvs.empty())
        h.textureCoord = c->uvs[ia] * h.barycentric.x + c->uvs[ib] * h.barycentric.y +
                         c->uvs[ic] * h.barycentric.z;
    }
    return h;
  }

  static Vec3 barycentric(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1);
    float d20 = dot(v2, v0), d21 = dot(v2, v1);
    float den = d00 * d11 - d01 * d01;
    if (std::fabs(den) < 1e-20f) return {1, 0, 0};
    float v = (d11 * d20 - d01 * d21) / den;
    float w = (d00 * d21 - d01 * d20) / den;
    return {1.0f - v - w, v, w};
  }

  // Ray casts are ours down to the collider: boxes, spheres and capsules are intersected
  // exactly (Bullet's GJK ray misses about 2% of rays on a 4 km box and flips normals), meshes,
  // height fields and hulls go to Bullet one collider at a time, so every hit names its
  // collider directly, compound bodies included.
  struct RayQuery : btBroadphaseRayCallback {
    const Impl& impl;
    const QueryFilter& filter;
    btVector3 from, dir;
    float length;
    bool all;
    std::optional<RaycastHit> closest;
    std::vector<RaycastHit> hits;

    RayQuery(const Impl& i, const QueryFilter& f, btVector3 origin, btVector3 direction, float len, bool every)
        : impl(i), filter(f), from(origin), dir(direction), length(len), all(every) {
      for (int k = 0; k < 3; ++k) {
        m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[k];
        m_signs[k] = m_rayDirectionInverse[k] < 0;
      }
      m_lambda_max = len;
    }
    float reach() const { return closest ? closest->distance : length; }

    void run() {
      impl.broadphase->rayTest(from, from + dir * length, *this);
    }

    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!impl.objectPasses(obj, filter)) return true;
      uint32_t slot = static_cast<uint32_t>(obj->getUserIndex2());
      if (obj->getUserIndex() == kColliderObject) {
        if (const ColliderRec* c = impl.colliders.atIndex(slot))
          test(obj, *c, obj->getWorldTransform());
      } else if (const BodyRec* b = impl.bodies.atIndex(slot)) {
        const btCompoundShape& compound = *b->compound;
        for (int k = 0; k < compound.getNumChildShapes(); ++k) {
          const ColliderRec& c = *impl.colliders.get(b->solids[static_cast<size_t>(k)]);
          test(obj, c, obj->getWorldTransform() * compound.getChildTransform(k));
        }
      }
      return true;
    }

    void offer(const ColliderRec& c, float distance, btVector3 normal, int part, int index) {
      // Every hit counts for raycastAll, not only those nearer than the nearest so far.
      if (distance < 0 || distance > (all ? length : reach())) return;
      btVector3 point = from + dir * distance;
      RaycastHit h = impl.makeHit(c, part, index, point, normal, distance);
      if (all) hits.push_back(h);
      if (!closest || distance < closest->distance) closest = h;
    }

    void test(const btCollisionObject* obj, const ColliderRec& c, const btTransform& frame) {
      if ((filter.layerMask & (1u << c.layer)) == 0) return;
      float limit = all ? length : reach();
      bool analytic = c.kind == ShapeKind::Box || c.kind == ShapeKind::Sphere || c.kind == ShapeKind::Capsule;
      btVector3 o, d, n;
      if (analytic) {
        btTransform inv = frame.inverse();
        o = inv * from;
        d = inv.getBasis() * dir;
      }
      float t = -1;
      switch (c.kind) {
        case ShapeKind::Box:
          t = rayBox(o, d, static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin(), n);
          break;
        case ShapeKind::Sphere:
          t = raySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(*c.shape).getRadius(), n);
          break;
        case ShapeKind::Capsule: {
          const auto& cap = static_cast<const btCapsuleShape&>(*c.shape);
          t = rayCapsule(o, d, cap.getRadius(), cap.getHalfHeight(), n);
          break;
        }
        default: {
          // Bullet, for this one shape.
          struct One : btCollisionWorld::RayResultCallback {
            RayQuery& q;
            const btCollisionObject* obj;
            const ColliderRec& c;
            One(RayQuery& query, const btCollisionObject* o, const ColliderRec& rec) : q(query), obj(o), c(rec) {
              m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
              int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
              int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
              btVector3 normal = normalInWorld ? r.m_hitNormalLocal
                                               : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
              q.offer(c, r.m_hitFraction * q.length, normal, part, index);
              if (!q.all) m_closestHitFraction = r.m_hitFraction;
              return m_closestHitFraction;
            }
          } one(*this, obj, c);
          one.m_closestHitFraction = limit / length;
          btTransform rayFrom(btQuaternion::getIdentity(), from);
          btTransform rayTo(btQuaternion::getIdentity(), from + dir * length);
          btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(obj), c.shape.get(), frame, one);
          return;
        }
      }
      if (t >= 0 && t <= limit) offer(c, t, frame.getBasis() * n, -1, -1);
    }
  };

  // Exact intersections in the shape's frame, `d` of unit length. A ray starting inside the
  // shape does not hit it, as with meshes seen from behind.
  static float rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btVector3& n) {
    float enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(d[k]) < 1e-12f) {
        if (o[k] < -h[k] || o[k] > h[k]) return -1;
        continue;
      }
      float t0 = (-h[k] - o[k]) / d[k], t1 = (h[k] - o[k]) / d[k];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = k;
      }
      exit = std::min(exit, t1);
      if (enter > exit) return -1;
    }
    if (axis < 0 || enter < 0) return -1;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return enter;
  }

  static float raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, btVector3& n) {
    btVector3 m = o - c;
    float b = m.dot(d), q = m.length2() - r * r;
    if (q < 0) return -1;  // inside
    float disc = b * b - q;
    if (b > 0 || disc < 0) return -1;
    float t = -b - std::sqrt(disc);
    n = (m + d * t) / r;
    return t;
  }

  static float rayCapsule(const btVector3& o, const btVector3& d, float r, float halfHeight, btVector3& n) {
    // Inside: nearest point of the axis segment within the radius.
    float ay = std::clamp(o.y(), -halfHeight, halfHeight);
    if ((o - btVector3(0, ay, 0)).length2() < r * r) return -1;
    float best = -1;
    // The side: the infinite cylinder, kept where it lies between the caps.
    float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
      float b = o.x() * d.x() + o.z() * d.z();
      float q = o.x() * o.x() + o.z() * o.z() - r * r;
      float disc = b * b - a * q;
      if (disc >= 0) {
        float t = (-b - std::sqrt(disc)) / a;
        float y = o.y() + d.y() * t;
        if (t >= 0 && y >= -halfHeight && y <= halfHeight) {
          best = t;
          n = btVector3(o.x() + d.x() * t, 0, o.z() + d.z() * t) / r;
        }
      }
    }
    for (float cy : {-halfHeight, halfHeight}) {
      btVector3 capN;
      float t = raySphere(o, d, btVector3(0, cy, 0), r, capN);
      if (t >= 0 && (best < 0 || t < best)) {
        float y = o.y() + d.y() * t;
        if ((cy > 0 && y >= cy) || (cy < 0 && y <= cy)) {
          best = t;
          n = capN;
        }
      }
    }
    return best;
  }

  struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    const Impl& impl;
    const QueryFilter& filter;
    btVector3 direction;
    float length;
    std::optional<RaycastHit> hit;
    SweepCollector(const Impl& i, const QueryFilter& f, btVector3 dir, float len)
        : impl(i), filter(f), direction(dir), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
      int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      const ColliderRec* c = impl.colliders.get(impl.colliderOf(r.m_hitCollisionObject, part, index));
      if (!c || (filter.layerMask & (1u << c->layer)) == 0) return m_closestHitFraction;
      btVector3 normal = normalInWorld ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // A surface the shape is moving away from (or along) does not stop it.
      if (normal.dot(direction) > -1e-4f) return m_closestHitFraction;
      hit = impl.makeHit(r.m_hitCollisionObject, part, index, r.m_hitPointLocal, normal,
                         r.m_hitFraction * length);
      m_closestHitFraction = r.m_hitFraction;
      return r.m_hitFraction;
    }
  };

  struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const Impl& impl;
    const QueryFilter& filter;
    const btCollisionObject* self;
    std::vector<Penetration> found;
    OverlapCollector(const Impl& i, const QueryFilter& f, const btCollisionObject* me)
        : impl(i), filter(f), self(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0,
                             int index0, const btCollisionObjectWrapper* w1, int part1,
                             int index1) override {
      float distance = cp.getDistance();
      if (distance >= 0) return 0;
      bool selfFirst = w0->getCollisionObject() == self;
      const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      ColliderId id = selfFirst ? impl.colliderOf(other, part1, index1)
                                : impl.colliderOf(other, part0, index0);
      const ColliderRec* c = impl.colliders.get(id);
      if (!c || (filter.layerMask & (1u << c->layer)) == 0) return 0;
      btVector3 n = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      found.push_back({toVec(n), -distance, id, c->body});
      return 0;
    }
  };

  std::optional<RaycastHit> sweep(const btConvexShape& shape, Vec3 origin, Vec3 direction,
                                  float maxDistance, const QueryFilter& filter) const {
    Vec3 dir = direction.normalized();
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    SweepCollector cb(*this, filter, toBt(dir), maxDistance);
    world->convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), cb, 0.0f);
    return cb.hit;
  }

  // Wheels
  void castWheel(WheelRec& w, const btTransform& origin) {
    btVector3 top = origin * toBt(w.desc.position);
    btVector3 down = origin.getBasis() * btVector3(0, -1, 0);
    float length = w.desc.suspensionDistance + w.desc.radius;
    QueryFilter filter;
    filter.layerMask = w.desc.groundMask;
    filter.hitTriggers = false;
    filter.ignoreBody = w.body;
    RayQuery q(*this, filter, top, down, length, false);
    q.run();
    w.hit = q.closest.has_value();
    if (!w.hit) return;
    const RaycastHit& h = *q.closest;
    w.hitDistance = h.distance;
    w.hitPoint = toBt(h.point);
    w.hitNormal = toBt(h.normal);
    w.hitCollider = h.collider;
    w.hitBody = h.body;
    w.hitUserData = h.userData;
    const ColliderRec* c = colliders.get(h.collider);
    w.hitFriction = c ? c->friction : 1.0f;
  }

  // Mass the contact point moves along `dir`, per grounded wheel: sharing the body's mass
  // this way never lets the wheels together overshoot the rest state in one step.
  static float shareMass(const btRigidBody& body, const btVector3& rel, const btVector3& dir,
                         int grounded) {
    btVector3 rd = rel.cross(dir);
    float inv = body.getInvMass() + rd.dot(body.getInvInertiaTensorWorld() * rd);
    return inv > 0 ? 1.0f / (inv * static_cast<float>(std::max(grounded, 1))) : 1e9f;
  }

  void driveWheels(BodyRec& b, float dt) {
    btRigidBody& body = *b.rigid;
    btTransform origin = originTransform(b);
    const btMatrix3x3& basis = origin.getBasis();
    btVector3 up = basis * btVector3(0, 1, 0);
    int grounded = 0;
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
      btVector3 heading = basis * toBt(Quat::angleAxis(w.steer, Vec3::up()) * Vec3::forward());
      btVector3 fwd = heading - n * n.dot(heading);
      if (fwd.length2() < 1e-8f) fwd = basis * btVector3(0, 0, 1) - n * n.dot(basis * btVector3(0, 0, 1));
      fwd.safeNormalize();
      btVector3 side = n.cross(fwd);

      float vx = velocity.dot(fwd), vy = velocity.dot(side);
      btVector3 offset = holdOffset(w, ground, fwd, side, vx, vy);

      TyreInput in;
      in.dt = dt;
      in.forwardOffset = kStickBias * offset.x() / dt;
      in.sideOffset = kStickBias * offset.y() / dt;
      in.substeps = kTyreSubsteps;
      in.normalLoad = force;
      in.grip = w.hitFriction;
      in.forwardSpeed = vx;
      in.sideSpeed = vy;
      in.forwardMass = shareMass(body, rel, fwd, grounded);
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

      // The spring pushes along the ground's normal: along the body's up it would push a pitched
      // truck along flat ground, and a parked one would creep.
      btVector3 total = n * force + fwd * out.forwardForce + side * out.sideForce;
      if (dynamic) body.applyForce(total, rel);
      if (groundBody && ground->type == BodyType::Dynamic) {
        groundBody->applyForce(-total, groundRel);
        groundBody->activate(true);
      }
      s.compression = compression;
      s.suspensionForce = force;
      s.forwardSlip = out.forwardSlip;
      s.sidewaysSlip = out.sideSlip;
      s.hitPoint = toVec(w.hitPoint);
      s.hitNormal = toVec(w.hitNormal);
      s.hitCollider = w.hitCollider;
      s.hitBody = w.hitBody;
      s.hitUserData = w.hitUserData;
    }
  }

  // How far a standing tyre has been pushed from where it stood: (along, across, 0) in m.
  btVector3 holdOffset(WheelRec& w, const BodyRec* ground, const btVector3& fwd,
                       const btVector3& side, float vx, float vy) {
    btTransform groundFrame = ground ? originTransform(*ground) : btTransform::getIdentity();
    const btVector3& p = w.hitPoint;
    if (!w.anchored || w.anchorBody != w.hitBody) {
      w.anchored = true;
      w.anchorBody = w.hitBody;
      w.anchor = groundFrame.inverse() * p;
    }
    btVector3 e = p - groundFrame * w.anchor;
    float ex = e.dot(fwd), ey = e.dot(side);
    bool slow = std::fabs(vx) < kStickSpeed;
    if (!(slow && w.brake > 0 && w.omega == 0)) ex = 0;
    if (!(slow && std::fabs(vy) < kStickSpeed)) ey = 0;
    if (ex * ex + ey * ey > kStickDeflection * kStickDeflection) ex = ey = 0;
    // The anchor follows the contact in every direction it is not holding.
    w.anchor = groundFrame.inverse() * (p - fwd * ex - side * ey);
    return {ex, ey, 0};
  }

  // Model pose after the step: the body has moved, the suspension length is this step's.
  void poseWheels(BodyRec& b, float dt) {
    btTransform origin = originTransform(b);
    Quat bodyRot = toQuat(origin.getRotation());
    for (WheelId id : b.wheels) {
      WheelRec& w = *wheels.get(id);
      const WheelDesc& d = w.desc;
      w.spin = std::fmod(w.spin + w.omega * dt, 2.0f * kPi);
      float length = d.suspensionDistance - w.state.compression;
      Vec3 local = d.position - Vec3::up() * length;
      w.state.center = toVec(origin * toBt(local));
      w.state.rotation = bodyRot * Quat::angleAxis(w.steer, Vec3::up()) *
                         Quat::angleAxis(w.spin * kRad2Deg, Vec3::right());
      w.state.rpm = w.omega * 60.0f / (2.0f * kPi);
    }
  }

  // The step
  void step(float dt) {
    collisionEvents.clear();
    triggerEvents.clear();
    bodies.forEach([&](BodyId, BodyRec& b) {
      if (b.type != BodyType::Static) syncTriggers(b);
      if (b.type == BodyType::Dynamic) {
        zeroFrozenSpin(b);
        b.preStepLinear = b.rigid->getLinearVelocity();
        b.preStepAngular = b.rigid->getAngularVelocity();
        b.lastGood = b.rigid->getWorldTransform();
      }
    });
    bodies.forEach([&](BodyId, BodyRec& b) {
      if (!b.wheels.empty()) driveWheels(b, dt);
    });
    world->stepSimulation(dt, 0, dt);
    bodies.forEach([&](BodyId id, BodyRec& b) {
      if (b.type != BodyType::Dynamic) return;
      zeroFrozenSpin(b);
      const btTransform& t = b.rigid->getWorldTransform();
      bool finite = std::isfinite(t.getOrigin().length2()) && std::isfinite(t.getRotation().length2()) &&
                    std::isfinite(b.rigid->getLinearVelocity().length2()) &&
                    std::isfinite(b.rigid->getAngularVelocity().length2());
      if (!finite) {
        b.rigid->setWorldTransform(b.lastGood);
        b.rigid->setInterpolationWorldTransform(b.lastGood);
        b.rigid->setLinearVelocity(btVector3(0, 0, 0));
        b.rigid->setAngularVelocity(btVector3(0, 0, 0));
        world->updateSingleAabb(b.rigid.get());
        warn(kBodySubject, id.index, id.generation, "step", describe("body", id),
             "the simulation produced a non-finite state; reset to its last good pose", false);
      }
    });
    bodies.forEach([&](BodyId, BodyRec& b) {
      if (!b.wheels.empty()) poseWheels(b, dt);
    });
    gatherEvents();
    ++steps;
  }
};

// The public face: validate, then hand over

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::setWarningHandler(std::function<void(std::string_view)> handler) {
  impl_->faults.setHandler(std::move(handler));
}
const std::vector<std::string>& PhysicsWorld::warnings() const { return impl_->faults.lines(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(Vec3 g) {
  if (!isFinite(g)) return impl_->warnWorld("setGravity", Impl::kNotFinite);
  impl_->gravity = g;
  impl_->world->setGravity(toBt(g));
  impl_->bodies.forEach([&](BodyId, BodyRec& b) {
    impl_->applyGravityFlag(b);
    if (b.type == BodyType::Dynamic) b.rigid->activate(true);
  });
}

void PhysicsWorld::step(float dt) {
  if (!std::isfinite(dt)) return impl_->warnWorld("step", Impl::kNotFinite);
  if (dt <= 0) return impl_->warnWorld("step", "the time step must be above 0 s");
  impl_->step(dt);
}
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    return impl_->warnWorld("setLayersCollide", "layers are 0..31");
  auto& m = impl_->matrix;
  uint32_t before = m[a];
  if (collide) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  if (before == m[a]) return;
  // Cached pairs were admitted under the old matrix.
  impl_->bodies.forEach([&](BodyId, BodyRec& body) {
    impl_->updateLayerBits(body);
    impl_->refreshProxy(body.rigid.get());
  });
  impl_->colliders.forEach([&](ColliderId, ColliderRec& c) {
    if (c.object) impl_->refreshProxy(c.object.get());
  });
}
bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (impl_->matrix[a] >> b) & 1u;
}
uint32_t PhysicsWorld::collisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? impl_->matrix[layer] : 0;
}

// Bodies

BodyId PhysicsWorld::createBody(const BodyDesc& d) {
  Impl& w = *impl_;
  if (!isFinite(d.position) || !isFinite(d.rotation) || !isFinite(d.centerOfMass) ||
      !isFinite(d.mass) || !isFinite(d.linearDamping) || !isFinite(d.angularDamping)) {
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
  rec.mass = d.type == BodyType::Dynamic ? d.mass : std::max(d.mass, 0.0f);
  rec.com = d.automaticCenterOfMass ? Vec3{} : d.centerOfMass;
  rec.autoCom = d.automaticCenterOfMass;
  rec.useGravity = d.useGravity;
  rec.freeze = d.freezeRotation;
  rec.canSleep = d.canSleep;
  rec.linearDamping = d.linearDamping;
  rec.angularDamping = d.angularDamping;
  rec.userData = d.userData;
  rec.compound = std::make_unique<btCompoundShape>(true);
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.compound.get());
  rec.rigid = std::make_unique<btRigidBody>(info);
  BodyId id = w.bodies.add(std::move(rec));
  BodyRec& b = *w.bodies.get(id);
  b.rigid->setUserIndex(kBodyObject);
  b.rigid->setUserIndex2(static_cast<int>(id.index));
  b.rigid->setWorldTransform(toBt(d.position, d.rotation) * translation(b.com));
  b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
  b.rigid->setDamping(dampingFraction(b.linearDamping), dampingFraction(b.angularDamping));
  b.rigid->setSleepingThresholds(kSleepLinear, kSleepAngular);
  w.updateMassProperties(b);
  w.applyAngularFactor(b);
  w.world->addRigidBody(b.rigid.get(), 1, -1);
  // Adding re-derives a few states; ours win.
  w.applyMotionType(b);
  return id;
}

void PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.bodies.get(id);
  if (!b) return w.warnBody(id, "destroyBody", "no such body");
  if (b->character) return w.warnBody(id, "destroyBody", "it carries a character: destroy the character");
  for (JointId j : std::vector<JointId>(b->joints)) w.removeJoint(j);
  for (WheelId wh : b->wheels) w.wheels.remove(wh);
  b->wheels.clear();
  for (ColliderId c : b->triggers) {
    w.world->removeCollisionObject(w.colliders.get(c)->object.get());
    w.forgetPairsOf(c.index);
    w.colliders.remove(c);
  }
  w.world->removeRigidBody(b->rigid.get());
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
  w.placeBody(*b, toBt(p, q), b->type != BodyType::Kinematic);
}

Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  const BodyRec* b = impl_->bodies.get(id);
  return b ? toVec(b->rigid->getLinearVelocity()) : Vec3{};
}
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
  w.zeroFrozenSpin(*b);
  b->rigid->activate(true);
}
Vec3 PhysicsWorld::pointVelocity(BodyId id, Vec3 p) const {
  const BodyRec* b = impl_->bodies.get(id);
  if (!b || !isFinite(p)) return {};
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
  if (type == BodyType::Dynamic && b->mass <= 0) b->mass = 1;
  // Bullet keeps moving and still bodies in different lists: take it out and put it back.
  w.world->removeRigidBody(b->rigid.get());
  b->type = type;
  w.applyMotionType(*b);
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
  return b && b->type == BodyType::Dynamic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::wakeUp(BodyId id) {
  if (BodyRec* b = impl_->bodies.get(id); b && b->type != BodyType::Static) b->rigid->activate(true);
}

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
  if (bodyId.valid()) {
    body = w.bodies.get(bodyId);
    if (!body) {
      w.warnBody(bodyId, "createCollider", "no such body");
      return {};
    }
  }
  auto fail = [&](std::string_view problem) {
    if (body)
      w.warnBody(bodyId, "createCollider", problem);
    else
      w.warnWorld("createCollider", problem);
    return ColliderId{};
  };
  if (!isFinite(d.pose.position) || !isFinite(d.pose.rotation) || !isFinite(d.friction) ||
      !isFinite(d.restitution))
    return fail(Impl::kNotFinite);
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
    for (uint32_t i : mesh->indices)
      if (i >= mesh->vertices.size()) return fail("a mesh index is past the last vertex");
    Vec3 lo = mesh->vertices.front(), hi = lo;
    for (Vec3 v : mesh->vertices) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    Vec3 ext = hi - lo;
    rec.center = (lo + hi) * 0.5f;
    rec.volume = std::max(ext.x, 1e-3f) * std::max(ext.y, 1e-3f) * std::max(ext.z, 1e-3f);
    rec.vertices = mesh->vertices;
    rec.uvs = mesh->uvs;
    if (body && body->type == BodyType::Dynamic && !d.isTrigger) {
      // Bullet has no moving triangle soup worth the cost: a dynamic body collides with the hull.
      rec.kind = ShapeKind::HullMesh;
      auto hull = std::make_unique<btConvexHullShape>(&rec.vertices[0].x,
                                                      static_cast<int>(rec.vertices.size()), sizeof(Vec3));
      hull->optimizeConvexHull();
      rec.shape = std::move(hull);
    } else {
      rec.kind = ShapeKind::Mesh;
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
    auto shape = std::make_unique<btHeightfieldTerrainShape>(field->columns, field->rows,
                                                             rec.heights.data(), lo, hi, 1, false);
    shape->setLocalScaling(btVector3(field->sizeX / static_cast<float>(field->columns - 1), 1.0f,
                                     field->sizeZ / static_cast<float>(field->rows - 1)));
    shape->buildAccelerator();
    rec.shape = std::move(shape);
    // Bullet centres the grid on its bounds; ours starts at the collider's origin.
    rec.offset = translation({field->sizeX * 0.5f, (lo + hi) * 0.5f, field->sizeZ * 0.5f});
    rec.volume = 0;
  }

  ColliderId id = w.colliders.add(std::move(rec));
  ColliderRec& c = *w.colliders.get(id);
  c.id = id;
  c.shape->setUserIndex(static_cast<int>(id.index));
  bool ownObject = c.trigger || !body;
  if (ownObject) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(kColliderObject);
    c.object->setUserIndex2(static_cast<int>(id.index));
    c.object->setFriction(c.friction);
    c.object->setRestitution(c.restitution);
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
  if (body && body->character && !c->trigger)
    return w.warnCollider(id, "destroyCollider", "it is a character's capsule: destroy the character");
  if (c->object) {
    w.world->removeCollisionObject(c->object.get());
    if (body) std::erase(body->triggers, id);
    if (!body && !c->trigger) w.wakeAround(*c->object);
  }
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
  if (!isFinite(pose.position) || !isFinite(pose.rotation))
    return w.warnCollider(id, "setLocalPose", Impl::kNotFinite);
  c->pose = pose;
  if (c->object) {
    bool still = !w.bodies.get(c->body);
    if (still) w.wakeAround(*c->object);
    c->object->setWorldTransform(w.colliderTransform(*c) * c->offset);
    w.world->updateSingleAabb(c->object.get());
    if (still) w.wakeAround(*c->object);
  } else if (BodyRec* b = w.bodies.get(c->body)) {
    w.rebuildCompound(*b);
  }
}
Pose PhysicsWorld::worldPose(ColliderId id) const {
  const ColliderRec* c = impl_->colliders.get(id);
  if (!c) return {};
  btTransform t = impl_->colliderTransform(*c);
  return {toVec(t.getOrigin()), toQuat(t.getRotation())};
}

// Queries

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(origin) || !isFinite(direction) || !isFinite(maxDistance)) {
    w.warnWorld("raycast", Impl::kNotFinite);
    return std::nullopt;
  }
  Vec3 dir = direction.normalized();
  if (maxDistance <= 0 || dir.lengthSquared() == 0) return std::nullopt;
  Impl::RayQuery q(w, filter, toBt(origin), toBt(dir), maxDistance, false);
  q.run();
  return q.closest;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(origin) || !isFinite(direction) || !isFinite(maxDistance)) {
    w.warnWorld("raycastAll", Impl::kNotFinite);
    return {};
  }
  Vec3 dir = direction.normalized();
  if (maxDistance <= 0 || dir.lengthSquared() == 0) return {};
  Impl::RayQuery q(w, filter, toBt(origin), toBt(dir), maxDistance, true);
  q.run();
  std::stable_sort(q.hits.begin(), q.hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return std::move(q.hits);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance, const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(origin) || !isFinite(direction) || !isFinite(maxDistance) || !isFinite(radius)) {
    w.warnWorld("sphereCast", Impl::kNotFinite);
    return std::nullopt;
  }
  if (radius <= 0 || maxDistance <= 0 || direction.normalized().lengthSquared() == 0) return std::nullopt;
  btSphereShape sphere(radius);
  return w.sweep(sphere, origin, direction, maxDistance, filter);
}

std::optional<RaycastHit> PhysicsWorld::capsuleCast(Vec3 center, float radius, float height,
                                                    Vec3 direction, float maxDistance,
                                                    const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(center) || !isFinite(direction) || !isFinite(maxDistance) || !isFinite(radius) ||
      !isFinite(height)) {
    w.warnWorld("capsuleCast", Impl::kNotFinite);
    return std::nullopt;
  }
  if (radius <= 0 || maxDistance <= 0 || direction.normalized().lengthSquared() == 0) return std::nullopt;
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  return w.sweep(capsule, center, direction, maxDistance, filter);
}

std::vector<Penetration> PhysicsWorld::capsuleOverlaps(Vec3 center, float radius, float height,
                                                       const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(center) || !isFinite(radius) || !isFinite(height)) {
    w.warnWorld("capsuleOverlaps", Impl::kNotFinite);
    return {};
  }
  if (radius <= 0) return {};
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  Impl::OverlapCollector cb(w, filter, &probe);
  w.world->contactTest(&probe, cb);
  return std::move(cb.found);
}

const std::vector<CollisionEvent>& PhysicsWorld::collisionEvents() const { return impl_->collisionEvents; }
const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }

// Joints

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
  if (!isFinite(d.anchor) || !isFinite(d.axis) || !isFinite(d.lowerLimit) || !isFinite(d.upperLimit)) {
    w.warnBody(d.bodyA, "createJoint", Impl::kNotFinite);
    return {};
  }
  Vec3 axis = d.axis.normalized();
  if (d.type == JointType::Hinge && axis.lengthSquared() == 0) {
    w.warnBody(d.bodyA, "createJoint", "a hinge needs a non-zero axis");
    return {};
  }
  // A world frame at the anchor; for hinges its Z is the axis (Bullet's hinge axis).
  btMatrix3x3 basis = btMatrix3x3::getIdentity();
  if (d.type == JointType::Hinge) {
    btVector3 z = toBt(axis), x, y;
    btPlaneSpace1(z, x, y);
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
      rec.constraint = std::make_unique<btPoint2PointConstraint>(ra, rb, fa.getOrigin(), fb.getOrigin());
      break;
    case JointType::Hinge: {
      auto hinge = std::make_unique<btHingeConstraint>(ra, rb, fa, fb, false);
      if (d.useLimits) hinge->setLimit(d.lowerLimit * kDeg2Rad, d.upperLimit * kDeg2Rad);
      rec.constraint = std::move(hinge);
      break;
    }
    case JointType::Fixed:
      rec.constraint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
      break;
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
    return impl_->warn(kJointSubject, id.index, id.generation, "destroyJoint",
                       Impl::describe("joint", id), "no such joint");
  impl_->removeJoint(id);
}
bool PhysicsWorld::isValid(JointId id) const { return impl_->joints.contains(id); }

// Wheels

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
  if (!isFinite(d.position) || !isFinite(d.radius) || !isFinite(d.suspensionDistance) ||
      !isFinite(d.spring) || !isFinite(d.damper) || !isFinite(d.mass) ||
      !finiteCurve(d.forwardFriction) || !finiteCurve(d.sidewaysFriction)) {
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
  wheel->motor = torque;
}
void PhysicsWorld::setBrakeTorque(WheelId id, float torque) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "setBrakeTorque", "no such wheel");
  if (!isFinite(torque)) return w.warnWheel(id, "setBrakeTorque", Impl::kNotFinite);
  if (torque < 0) return w.warnWheel(id, "setBrakeTorque", "brake torque must be at least 0 N·m");
  wheel->brake = torque;
}
void PhysicsWorld::setSteerAngle(WheelId id, float degrees) {
  Impl& w = *impl_;
  WheelRec* wheel = w.wheels.get(id);
  if (!wheel) return w.warnWheel(id, "setSteerAngle", "no such wheel");
  if (!isFinite(degrees)) return w.warnWheel(id, "setSteerAngle", Impl::kNotFinite);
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

// Characters

CharacterId PhysicsWorld::createCharacter(const CharacterDesc& d) {
  Impl& w = *impl_;
  if (!isFinite(d.position) || !isFinite(d.height) || !isFinite(d.radius) || !isFinite(d.stepOffset) ||
      !isFinite(d.slopeLimit) || !isFinite(d.skinWidth)) {
    w.warnWorld("createCharacter", Impl::kNotFinite);
    return {};
  }
  if (d.radius <= 0 || d.height < 2 * d.radius || d.stepOffset < 0 || d.skinWidth < 0 ||
      d.layer < 0 || d.layer >= kLayerCount) {
    w.warnWorld("createCharacter", "needs radius above 0, height of at least two radii, a layer 0..31");
    return {};
  }
  BodyDesc bd;
  bd.position = d.position;
  bd.type = BodyType::Kinematic;
  bd.userData = d.userData;
  BodyId body = createBody(bd);
  ColliderDesc cd;
  cd.shape = CapsuleShape{d.radius, d.height};
  cd.layer = d.layer;
  cd.userData = d.userData;
  ColliderId collider = createCollider(cd, body);
  w.bodies.get(body)->character = true;
  CharacterRec rec;
  rec.desc = d;
  rec.body = body;
  rec.collider = collider;
  rec.position = d.position;
  return w.characters.add(std::move(rec));
}

void PhysicsWorld::destroyCharacter(CharacterId id) {
  Impl& w = *impl_;
  CharacterRec* c = w.characters.get(id);
  if (!c) return w.warnCharacter(id, "destroyCharacter", "no such character");
  BodyId body = c->body;
  w.bodies.get(body)->character = false;
  w.characters.remove(id);
  destroyBody(body);
}
bool PhysicsWorld::isValid(CharacterId id) const { return impl_->characters.contains(id); }

CharacterCollisions PhysicsWorld::moveCharacter(CharacterId id, Vec3 delta) {
  Impl& w = *impl_;
  CharacterRec* c = w.characters.get(id);
  if (!c) {
    w.warnCharacter(id, "moveCharacter", "no such character");
    return {};
  }
  if (!isFinite(delta)) {
    w.warnCharacter(id, "moveCharacter", Impl::kNotFinite);
    return {};
  }
  CharacterShape shape{c->desc.height, c->desc.radius, c->desc.stepOffset, c->desc.slopeLimit,
                       c->desc.skinWidth};
  QueryFilter filter;
  filter.layerMask = w.matrix[c->desc.layer];
  filter.hitTriggers = false;
  filter.ignoreBody = c->body;
  CharacterMove move = moveCapsule(*this, shape, c->position, delta, filter);
  c = w.characters.get(id);
  c->position = move.position;
  c->grounded = move.grounded;
  moveKinematic(c->body, move.position, Quat{});
  return move.collisions;
}
bool PhysicsWorld::isGrounded(CharacterId id) const {
  const CharacterRec* c = impl_->characters.get(id);
  return c && c->grounded;
}
Vec3 PhysicsWorld::characterPosition(CharacterId id) const {
  const CharacterRec* c = impl_->characters.get(id);
  return c ? c->position : Vec3{};
}
void PhysicsWorld::setCharacterPosition(CharacterId id, Vec3 p) {
  Impl& w = *impl_;
  CharacterRec* c = w.characters.get(id);
  if (!c) return w.warnCharacter(id, "setCharacterPosition", "no such character");
  if (!isFinite(p)) return w.warnCharacter(id, "setCharacterPosition", Impl::kNotFinite);
  c->position = p;
  c->grounded = false;
  setPose(c->body, p, Quat{});
}
BodyId PhysicsWorld::characterBody(CharacterId id) const {
  const CharacterRec* c = impl_->characters.get(id);
  return c ? c->body : BodyId{};
}

}  // namespace snow
