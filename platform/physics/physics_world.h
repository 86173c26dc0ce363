#pragma once
// One simulated world per scene. Everything is reached through handles; the engine maps
// userData back to its scene objects. The library that does the simulating stays in this
// folder's sources (one per concern: bodies and colliders, queries, joints, wheels,
// characters, events; world_impl.h holds what they share).
//
// Step order, for the engine's docs: step(dt) clears last step's events, moves triggers
// that ride on bodies, runs the wheels (ray, suspension, tyre forces), advances the bodies
// by one fixed step, then gathers trigger entries/exits and collision begins. Events stay
// readable until the next step.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/physics_types.h"

namespace snow {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  /// A moved-from world may only be destroyed or assigned to.
  PhysicsWorld(PhysicsWorld&&) noexcept;
  PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

  /// Bad values passed in (NaN, infinity, out of range) are ignored and reported here, once
  /// per object and kind of call. Every line is also kept in warnings().
  void setWarningHandler(std::function<void(std::string_view)> handler);
  const std::vector<std::string>& warnings() const;

  /// m/s², default (0, -9.81, 0).
  Vec3 gravity() const;
  void setGravity(Vec3 g);

  /// Advances by one fixed step of `dt` seconds (the engine uses 0.02).
  void step(float dt);
  /// Steps taken so far.
  uint64_t stepCount() const;

  // Layers: all pairs collide until told otherwise. Symmetric.
  void setLayersCollide(int layerA, int layerB, bool collide);
  bool layersCollide(int layerA, int layerB) const;
  /// Layers that `layer` collides with, as a mask.
  uint32_t collisionMask(int layer) const;

  // Bodies. Position and rotation are those of the body's origin, not its centre of mass.
  BodyId createBody(const BodyDesc& desc);
  void destroyBody(BodyId body);
  bool isValid(BodyId body) const;
  BodyType bodyType(BodyId body) const;
  uint64_t userData(BodyId body) const;
  void setUserData(BodyId body, uint64_t userData);

  Vec3 position(BodyId body) const;
  Quat rotation(BodyId body) const;
  /// Teleports: no velocity is derived from the jump.
  void setPosition(BodyId body, Vec3 position);
  void setRotation(BodyId body, Quat rotation);
  void setPose(BodyId body, Vec3 position, Quat rotation);
  /// Kinematic bodies: go to this pose during the next step, pushing what is in the way.
  void moveKinematic(BodyId body, Vec3 position, Quat rotation);

  /// m/s, of the centre of mass.
  Vec3 linearVelocity(BodyId body) const;
  void setLinearVelocity(BodyId body, Vec3 velocity);
  /// rad/s, world.
  Vec3 angularVelocity(BodyId body) const;
  void setAngularVelocity(BodyId body, Vec3 velocity);
  /// m/s of the body's material at a world point.
  Vec3 pointVelocity(BodyId body, Vec3 worldPoint) const;

  /// kg.
  float mass(BodyId body) const;
  void setMass(BodyId body, float mass);
  /// m, body space. Moving it keeps the body's origin where it is.
  Vec3 centerOfMass(BodyId body) const;
  void setCenterOfMass(BodyId body, Vec3 localPoint);
  Vec3 worldCenterOfMass(BodyId body) const;
  /// From now on the centre of mass follows the colliders' centroid (by volume).
  void useAutomaticCenterOfMass(BodyId body);
  bool usesAutomaticCenterOfMass(BodyId body) const;
  /// kg·m², diagonal about the centre of mass, derived from the colliders and the mass.
  Vec3 inertia(BodyId body) const;

  bool isKinematic(BodyId body) const;
  void setKinematic(BodyId body, bool kinematic);
  bool usesGravity(BodyId body) const;
  void setUseGravity(BodyId body, bool useGravity);
  AxisLock frozenRotation(BodyId body) const;
  void setFrozenRotation(BodyId body, AxisLock axes);
  /// 1/s.
  void setDamping(BodyId body, float linear, float angular);
  void setSleepingAllowed(BodyId body, bool allowed);
  bool isSleeping(BodyId body) const;
  void wakeUp(BodyId body);

  /// N, through the centre of mass, for the next step.
  void addForce(BodyId body, Vec3 force);
  /// N at a world point.
  void addForceAtPoint(BodyId body, Vec3 force, Vec3 worldPoint);
  /// N·m, world.
  void addTorque(BodyId body, Vec3 torque);
  /// N·s, through the centre of mass, now.
  void addImpulse(BodyId body, Vec3 impulse);
  void addImpulseAtPoint(BodyId body, Vec3 impulse, Vec3 worldPoint);
  /// N·m·s, world.
  void addAngularImpulse(BodyId body, Vec3 impulse);

  // Colliders. Without a body (or with a static body) they never move.
  ColliderId createCollider(const ColliderDesc& desc, BodyId body = {});
  void destroyCollider(ColliderId collider);
  bool isValid(ColliderId collider) const;
  BodyId colliderBody(ColliderId collider) const;
  uint64_t userData(ColliderId collider) const;
  void setUserData(ColliderId collider, uint64_t userData);
  bool isTrigger(ColliderId collider) const;
  int layer(ColliderId collider) const;
  void setLayer(ColliderId collider, int layer);
  float friction(ColliderId collider) const;
  void setFriction(ColliderId collider, float friction);
  void setRestitution(ColliderId collider, float restitution);
  /// Body space when attached, world otherwise.
  void setLocalPose(ColliderId collider, Pose pose);
  Pose worldPose(ColliderId collider) const;

  // Queries. Directions need not be normalised.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    const QueryFilter& filter = {}) const;
  /// Every hit along the ray, nearest first.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                     const QueryFilter& filter = {}) const;
  std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                       const QueryFilter& filter = {}) const;
  /// An upright capsule (axis along world Y) swept from `center`.
  std::optional<RaycastHit> capsuleCast(Vec3 center, float radius, float height, Vec3 direction, float maxDistance,
                                        const QueryFilter& filter = {}) const;
  /// How an upright capsule at `center` would leave what it overlaps.
  std::vector<Penetration> capsuleOverlaps(Vec3 center, float radius, float height,
                                           const QueryFilter& filter = {}) const;

  // Events of the last step, readable until the next one. One collision begin per pair of
  // colliders that started touching (a body's colliders count one by one); trigger entries
  // and exits per (trigger, other collider). A collider destroyed while touching or inside
  // a trigger gets no exit. Both lists are sorted by collider slots, so their order is stable.
  const std::vector<CollisionEvent>& collisionEvents() const;
  const std::vector<TriggerEvent>& triggerEvents() const;

  // Joints. Anchors and axes are taken in world space when the joint is made.
  // Kinds come from the world's registry of joint kinds (joint_kind:: names).
  JointId createJoint(const JointDesc& desc);
  void destroyJoint(JointId joint);
  bool isValid(JointId joint) const;
  /// Whether the world has a joint kind of this name.
  bool hasJointKind(std::string_view kind) const;
  /// N, world: what the joint put on body A during the last step (B took the opposite).
  Vec3 jointForce(JointId joint) const;
  /// Pulled beyond its break force, a joint stops holding for good; its handle stays valid.
  bool isBroken(JointId joint) const;
  /// m, distance joints: the length the joint holds its points at. Takes effect next step.
  float restLength(JointId joint) const;
  void setRestLength(JointId joint, float length);
  /// m, distance joints: between the two points now.
  float jointLength(JointId joint) const;

  // Ropes: point masses on a chain of pulling links (see RopeDesc). A body that goes lets go
  // of the ropes pinned to it.
  RopeId createRope(const RopeDesc& desc);
  void destroyRope(RopeId rope);
  bool isValid(RopeId rope) const;
  /// m: the length of the rope unstretched; code changes it while it runs (a winch, a cursor).
  float ropeRestLength(RopeId rope) const;
  void setRopeRestLength(RopeId rope, float length);
  /// m along its points now.
  float ropeLength(RopeId rope) const;
  /// m, world: the rope's points, first to last.
  void ropePoints(RopeId rope, std::vector<Vec3>& out) const;
  /// 0 the start, 1 the end.
  void setRopePin(RopeId rope, int end, const RopePin& pin);
  RopePin ropePin(RopeId rope, int end) const;
  /// N, world: what the rope pulled on the body or point holding `end` during the last step.
  Vec3 ropeForce(RopeId rope, int end) const;

  // Wheels: our own model. Each step a ray goes down the body's -Y from the wheel centre at
  // full compression (the suspension top), suspension travel + radius long, skipping triggers
  // and the wheel's own body.
  WheelId addWheel(BodyId body, const WheelDesc& desc);
  void removeWheel(WheelId wheel);
  bool isValid(WheelId wheel) const;
  /// N·m, positive drives forward (+Z).
  void setMotorTorque(WheelId wheel, float torque);
  /// N·m, at least 0.
  void setBrakeTorque(WheelId wheel, float torque);
  /// deg about the body's up axis, positive turns right.
  void setSteerAngle(WheelId wheel, float degrees);
  /// Replaces the wheel's slip curves (snow tyres, chains); the ground's friction still scales them.
  void setWheelFriction(WheelId wheel, const FrictionCurve& forward, const FrictionCurve& sideways);
  WheelState wheelState(WheelId wheel) const;

  // Walking characters: a kinematic capsule moved by collide-and-slide.
  CharacterId createCharacter(const CharacterDesc& desc);
  void destroyCharacter(CharacterId character);
  bool isValid(CharacterId character) const;
  /// Moves by `delta` (m, world) now, sliding along what it meets, stepping over ledges up to
  /// the step offset and staying on slopes up to the slope limit.
  CharacterCollisions moveCharacter(CharacterId character, Vec3 delta);
  bool isGrounded(CharacterId character) const;
  /// m, centre of the capsule.
  Vec3 characterPosition(CharacterId character) const;
  void setCharacterPosition(CharacterId character, Vec3 position);
  /// The kinematic body carrying the capsule (rays hit it; ignore it with QueryFilter).
  BodyId characterBody(CharacterId character) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace snow
