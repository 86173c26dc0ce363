#pragma once
// Inside the physics world: the records behind the handles and the state the world's
// files share. Bullet types live here and in platform/physics/*.cpp only; nothing outside
// this folder includes this header.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/physics/fault_log.h"
#include "platform/physics/handle_pool.h"
#include "platform/physics/physics_world.h"

namespace snow {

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
  std::vector<ColliderId> solids;  // in compound child order
  std::vector<ColliderId> triggers;
  std::vector<WheelId> wheels;
  std::vector<JointId> joints;
  std::vector<RopeId> ropes;  // pinned to it
  uint32_t layerBits = 0, collideBits = 0;
  btVector3 preStepLinear{0, 0, 0}, preStepAngular{0, 0, 0};
  btTransform lastGood = btTransform::getIdentity();
};

struct JointKind;

struct JointRec {
  const JointKind* kind = nullptr;
  bool limited = false;  // a ball joint with limits: a six-axis constraint with the moves locked
  BodyId bodyA, bodyB;
  btTransform frameA, frameB;  // in each body's origin space (world space for no body)
  float breakForce = 0;        // N, 0 for none
  std::unique_ptr<btTypedConstraint> constraint;
  // Filled by the solver each step: what the joint put on each body.
  std::unique_ptr<btJointFeedback> feedback = std::make_unique<btJointFeedback>();
};

// One kind of joint: how it is checked, built and re-framed. The world keeps a registry of
// these by name; a joint's record points at its kind.
struct JointKind {
  const char* name;
  // A problem with the description, or nullptr.
  const char* (*check)(const JointDesc& d);
  // The frame at the anchor, world space, whose axes the constraint is built on.
  btMatrix3x3 (*basis)(const JointDesc& d);
  // The constraint between `a` and `b` (the world's anchor body when there is no B), given
  // both frames in centre-of-mass space.
  std::unique_ptr<btTypedConstraint> (*make)(btRigidBody& a, btRigidBody& b, const btTransform& fa,
                                             const btTransform& fb, const JointDesc& d, JointRec& rec);
  // Takes new frames (a centre of mass moved).
  void (*reframe)(JointRec& j, const btTransform& fa, const btTransform& fb);
  // The joined bodies move as one along the ground (a wheel counts the other's mass).
  bool carriesMass;
};

// The built-in kinds, each in the file that builds it.
extern const JointKind kFixedJointKind, kBallJointKind, kHingeJointKind, kDistanceJointKind;

// Holds two points at a rest length along the line between them: one solver row. A slack
// link only pulls, a capped one never needs more than its cap. Built for ropes as much as for
// joints, so it lives here.
class DistanceConstraint : public btTypedConstraint {
 public:
  DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB, float rest,
                     bool slack, float maxForce);
  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }
  void setPivots(const btVector3& a, const btVector3& b) {
    pivotA_ = a;
    pivotB_ = b;
  }
  btVector3 worldPivotA() const { return m_rbA.getCenterOfMassTransform() * pivotA_; }
  btVector3 worldPivotB() const { return m_rbB.getCenterOfMassTransform() * pivotB_; }
  float rest() const { return rest_; }
  void setRest(float r) { rest_ = r; }
  void setMaxForce(float f) { maxForce_ = f; }
  // N the last step needed along the link (positive pulls the points together).
  float tension(float dt) const { return dt > 0 ? -getAppliedImpulse() / dt : 0; }

 private:
  btVector3 pivotA_, pivotB_;  // centre-of-mass space of each body
  float rest_;
  bool slack_;
  float maxForce_;
};

// A rope: a chain of point masses held by distance links, each end pinned to a body, to a
// point in the world, or to nothing.
struct RopePinRec {
  RopePin pin;
  std::unique_ptr<btPoint2PointConstraint> constraint;
  std::unique_ptr<btJointFeedback> feedback = std::make_unique<btJointFeedback>();
};

struct RopeRec {
  RopeDesc desc;
  float restLength = 0;
  std::unique_ptr<btSphereShape> shape;
  std::vector<std::unique_ptr<btRigidBody>> particles;
  std::vector<std::unique_ptr<DistanceConstraint>> links;
  std::array<RopePinRec, 2> pins;
  // From holder to holder when both ends are held: the rope's pull, one row at most
  // maxTension whatever the masses, while the chain only has to hang or lie straight.
  std::unique_ptr<DistanceConstraint> span;
  std::unique_ptr<btJointFeedback> spanFeedback = std::make_unique<btJointFeedback>();
  bool taut = false;  // this step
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

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) {
  Quat n = q.normalized();
  return {n.x, n.y, n.z, n.w};
}
inline Quat toQuat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }
inline btTransform toBt(const Pose& p) { return toBt(p.position, p.rotation); }
inline btTransform translation(Vec3 v) { return btTransform(btQuaternion::getIdentity(), toBt(v)); }
inline uint64_t pairKey(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }

// Which of our records a Bullet object stands for (its user index).
enum ObjectKind : int { kNoObject = 0, kBodyObject = 1, kColliderObject = 2 };
// Subjects of warnings.
enum SubjectKind : int {
  kWorldSubject,
  kBodySubject,
  kColliderSubject,
  kJointSubject,
  kWheelSubject,
  kCharacterSubject,
  kRopeSubject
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
    Dispatcher(btCollisionConfiguration* config, Impl* owner) : btCollisionDispatcher(config), impl(owner) {
      setNearCallback(&Dispatcher::nearCallback);
    }
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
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
  HandlePool<RopeRec, RopeId> ropes;
  // Joint kinds by name, the built-in ones first.
  std::vector<const JointKind*> jointKinds;
  float lastDt = 0.02f;  // s: joints' break forces and ropes' forces are per step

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

  Impl();
  ~Impl();

  // Warnings
  template <class Id>
  static std::string describe(const char* kind, Id id) {
    std::ostringstream s;
    s << kind << " #" << id.index;
    return s.str();
  }
  void warn(int subject, uint32_t index, uint32_t generation, std::string_view call, const std::string& who,
            std::string_view problem, bool ignored = true);
  // Creation problems are told apart by what was wrong, so each bad asset gets its line.
  void warnWorld(std::string_view call, std::string_view problem);
  void warnBody(BodyId id, std::string_view call, std::string_view problem);
  void warnCollider(ColliderId id, std::string_view call, std::string_view problem);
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
    if (f.ignoreBody.valid() && i.owner == static_cast<int64_t>(f.ignoreBody.index) && bodies.contains(f.ignoreBody))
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

  // Bodies (world_bodies.cpp)
  btTransform originTransform(const BodyRec& b) const { return b.rigid->getWorldTransform() * translation(-b.com); }

  btTransform colliderTransform(const ColliderRec& c) const {
    if (const BodyRec* b = bodies.get(c.body)) return originTransform(*b) * toBt(c.pose);
    return toBt(c.pose);
  }

  static bool sleeping(const BodyRec& b) { return b.rigid->getActivationState() == ISLAND_SLEEPING; }
  // Only a sleeping body is woken: waking an awake one would restart its count to sleep.
  void wakeIfAsleep(BodyId id) {
    if (BodyRec* b = bodies.get(id); b && sleeping(*b)) b->rigid->activate(true);
  }

  void refreshProxy(btCollisionObject* obj) {
    if (obj->getBroadphaseHandle()) world->refreshBroadphaseProxy(obj);
  }

  void updateLayerBits(BodyRec& b);

  // Inertia from the solid colliders, each carrying mass by volume, about the centre of
  // mass. Bullet takes a diagonal tensor, so products of inertia are dropped.
  void updateMassProperties(BodyRec& b);
  void applyMotionType(BodyRec& b);
  void applyGravityFlag(BodyRec& b);
  void applySleep(BodyRec& b);
  void applyAngularFactor(BodyRec& b);
  void zeroFrozenSpin(BodyRec& b);

  // Moves the centre of mass, leaving the body's origin and its material's motion alone.
  void shiftCenterOfMass(BodyRec& b, Vec3 local);
  Vec3 colliderCentroid(const BodyRec& b) const;
  void rebuildCompound(BodyRec& b);

  // Sleeping bodies do not notice the world changing under them: wake those near a static
  // thing that moved or went away.
  void wakeAround(const btCollisionObject& obj);
  void syncTriggers(BodyRec& b);
  void placeBody(BodyRec& b, const btTransform& origin, bool teleport);

  // Joints (world_joints.cpp)
  void refreshJointFrames(JointRec& j);
  void removeJoint(JointId id);
  const JointKind* jointKind(std::string_view name) const;
  void setBreakThresholds(float dt);

  // Ropes (world_ropes.cpp)
  void refreshRopePins(BodyRec& b);
  void rebuildSpan(RopeRec& r);
  void fitRopes();
  // m, world: where a held end is held now, and how fast that point moves.
  btVector3 pinPoint(const RopePinRec& slot) const;
  btVector3 pinVelocity(const RopePinRec& slot, const btVector3& at) const;
  void layTautRopes();
  // Where a pin holds, in its holder's centre-of-mass space, and the holder.
  btRigidBody* holder(const RopePin& p, btVector3& pivot);
  void unpin(RopeId id, RopeRec& r, int end);
  bool pin(RopeId id, RopeRec& r, int end, const RopePin& p);

  // Contacts and events (world_events.cpp)
  void forgetPairsOf(uint32_t colliderIndex);
  void adjustContacts(btBroadphasePair& pair);
  Vec3 preStepPointVelocity(BodyId id, const btVector3& point) const;
  void gatherEvents();
  CollisionEvent makeCollision(size_t first, size_t last) const;
  TriggerEvent makeTrigger(uint64_t key, TriggerEvent::Kind kind) const;

  // Queries (world_queries.cpp)
  RaycastHit makeHit(const btCollisionObject* obj, int part, int index, const btVector3& point, const btVector3& normal,
                     float distance) const;
  RaycastHit makeHit(const ColliderRec& rec, int part, int index, const btVector3& point, const btVector3& normal,
                     float distance) const;
  static Vec3 barycentric(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
  struct RayQuery;
  /// Nearest hit along a unit direction, `dir` already normalised.
  std::optional<RaycastHit> rayClosest(const btVector3& from, const btVector3& dir, float length,
                                       const QueryFilter& filter) const;

  // Exact intersections in the shape's frame, `d` of unit length. A ray starting inside the
  // shape does not hit it, as with meshes seen from behind.
  static float rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btVector3& n);
  static float raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, btVector3& n);
  static float rayCapsule(const btVector3& o, const btVector3& d, float r, float halfHeight, btVector3& n);
  struct SweepCollector;
  struct OverlapCollector;
  std::optional<RaycastHit> sweep(const btConvexShape& shape, Vec3 origin, Vec3 direction, float maxDistance,
                                  const QueryFilter& filter) const;

  // Wheels (world_wheels.cpp)
  /// What the wheel rays of one body may hit, from one broadphase query for all of them.
  std::vector<const btBroadphaseProxy*> wheelGround;
  void gatherWheelGround(const BodyRec& b, const btTransform& origin);
  void castWheel(WheelRec& w, const btTransform& origin);
  /// Nearest hit along a unit direction among `candidates` (proxies gathered beforehand).
  std::optional<RaycastHit> rayClosestAmong(const std::vector<const btBroadphaseProxy*>& candidates,
                                            const btVector3& from, const btVector3& dir, float length,
                                            const QueryFilter& filter) const;

  // Mass the contact point moves along `dir`, per grounded wheel: sharing the body's mass
  // this way never lets the wheels together overshoot the rest state in one step.
  // `joinedMass` (kg of bodies jointed to it, a trailer) moves with it along the ground.
  static float shareMass(const btRigidBody& body, const btVector3& rel, const btVector3& dir, int grounded,
                         float joinedMass = 0) {
    btVector3 rd = rel.cross(dir);
    float invMass = body.getInvMass() > 0 ? 1.0f / (1.0f / body.getInvMass() + joinedMass) : 0.0f;
    float inv = invMass + rd.dot(body.getInvInertiaTensorWorld() * rd);
    return inv > 0 ? 1.0f / (inv * static_cast<float>(std::max(grounded, 1))) : 1e9f;
  }

  void driveWheels(BodyRec& b, float dt);

  // How far a standing tyre has been pushed from where it stood: (along, across, 0) in m.
  btVector3 holdOffset(WheelRec& w, const BodyRec* ground, const btVector3& fwd, const btVector3& side, float vx,
                       float vy, float load);

  // Model pose after the step: the body has moved, the suspension length is this step's.
  void poseWheels(BodyRec& b, float dt);

  // The step
  void step(float dt);
};

}  // namespace snow
