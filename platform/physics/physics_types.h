#pragma once
// Plain values the physics world takes and gives back. No physics library types here:
// the engine's components wrap these, and game code never sees what simulates them.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace snow {

/// Index plus generation: a handle whose object was destroyed is detected, never reused by mistake.
template <class Tag>
struct PhysicsHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  ///< 0: refers to nothing
  constexpr bool valid() const { return generation != 0; }
  constexpr explicit operator bool() const { return valid(); }
  constexpr bool operator==(const PhysicsHandle&) const = default;
};

using BodyId = PhysicsHandle<struct BodyTag>;
using ColliderId = PhysicsHandle<struct ColliderTag>;
using JointId = PhysicsHandle<struct JointTag>;
using WheelId = PhysicsHandle<struct WheelTag>;
using CharacterId = PhysicsHandle<struct CharacterTag>;
using RopeId = PhysicsHandle<struct RopeTag>;

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;

/// Position and rotation; which space depends on where it is used.
struct Pose {
  Vec3 position;
  Quat rotation;
};

/// Per-axis flags (world axes).
struct AxisLock {
  bool x = false, y = false, z = false;
  static constexpr AxisLock all() { return {true, true, true}; }
  constexpr bool any() const { return x || y || z; }
  constexpr bool operator==(const AxisLock&) const = default;
};

enum class BodyType {
  Dynamic,    ///< moved by forces and contacts
  Kinematic,  ///< moved only by the caller; pushes dynamic bodies, is not pushed
  Static,     ///< never moves (teleports aside)
};

struct BodyDesc {
  Vec3 position;  ///< m, world: the body's origin (colliders and wheels are placed relative to it)
  Quat rotation;
  BodyType type = BodyType::Dynamic;
  float mass = 1.0f;  ///< kg, dynamic bodies
  Vec3 centerOfMass;  ///< m, body space
  /// Keep the centre of mass at the colliders' centroid (by volume) as colliders come and go;
  /// setting the centre of mass by hand ends this.
  bool automaticCenterOfMass = false;
  bool useGravity = true;
  AxisLock freezeRotation;       ///< world axes
  float linearDamping = 0.0f;    ///< 1/s: speed decays as exp(-damping * t)
  float angularDamping = 0.05f;  ///< 1/s
  /// Still bodies stop being simulated until something wakes them; a wheeled one wakes on new
  /// drive, steering or a released brake.
  bool canSleep = true;
  uint64_t userData = 0;
};

struct BoxShape {
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  ///< m
};
struct SphereShape {
  float radius = 0.5f;  ///< m
};
/// Along the collider's local Y axis.
struct CapsuleShape {
  float radius = 0.5f;  ///< m
  float height = 2.0f;  ///< m, end to end including both caps
};
/// Static or kinematic: an exact triangle mesh (texture coordinates on hits). On a dynamic
/// body it collides as the convex hull of its vertices.
struct MeshShape {
  std::vector<Vec3> vertices;     ///< m, collider space
  std::vector<uint32_t> indices;  ///< three per triangle
  std::vector<Vec2> uvs;          ///< one per vertex, or empty
};
/// A grid of heights on the collider's local XZ plane: sample (0,0) at the collider's
/// origin, columns along +X, rows along +Z. Static colliders only.
struct HeightFieldShape {
  int columns = 0;             ///< samples along X, at least 2
  int rows = 0;                ///< samples along Z, at least 2
  std::vector<float> heights;  ///< m, rows * columns, row by row (index = row * columns + column)
  float sizeX = 1.0f;          ///< m, from the first to the last column
  float sizeZ = 1.0f;          ///< m, from the first to the last row
};
using ShapeDesc = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape, HeightFieldShape>;

struct ColliderDesc {
  ShapeDesc shape = BoxShape{};
  Pose pose;                 ///< body space when attached to a body, world space otherwise
  bool isTrigger = false;    ///< overlaps are reported, nothing is pushed
  int layer = 0;             ///< 0..31
  float friction = 0.6f;     ///< contacts use the mean of both colliders'; wheels scale their grip by it
  float restitution = 0.0f;  ///< contacts use the larger of both
  uint64_t userData = 0;
};

/// What a query may hit.
struct QueryFilter {
  uint32_t layerMask = kAllLayers;
  bool hitTriggers = true;
  BodyId ignoreBody;  ///< this body's colliders (and its triggers) are skipped
};

struct RaycastHit {
  Vec3 point;          ///< m, world
  Vec3 normal;         ///< world, facing the query
  float distance = 0;  ///< m along the query direction
  ColliderId collider;
  BodyId body;             ///< empty for a static collider
  uint64_t userData = 0;   ///< the collider's
  int triangleIndex = -1;  ///< mesh colliders
  Vec3 barycentric;        ///< weights of the triangle's three vertices, mesh colliders
  Vec2 textureCoord;       ///< mesh colliders with uvs: interpolated; height fields: normalised grid position
};

/// One way out of an overlap: moving the query shape by direction * depth separates it.
struct Penetration {
  Vec3 direction;
  float depth = 0;  ///< m
  ColliderId collider;
  BodyId body;
};

struct ContactPoint {
  Vec3 point;            ///< m, world, midway between the two surfaces
  Vec3 normal;           ///< world, from B towards A
  float separation = 0;  ///< m, negative when overlapping
};

/// Two colliders that started touching during the last step.
struct CollisionEvent {
  ColliderId colliderA, colliderB;
  BodyId bodyA, bodyB;
  uint64_t userDataA = 0, userDataB = 0;
  Vec3 relativeVelocity;    ///< m/s, of A relative to B at the contact, before the step resolved it
  float relativeSpeed = 0;  ///< m/s, its length
  std::array<ContactPoint, 4> points{};
  int pointCount = 0;
};

struct TriggerEvent {
  enum class Kind { Enter, Exit };
  Kind kind = Kind::Enter;
  ColliderId trigger, other;
  BodyId triggerBody, otherBody;
  uint64_t triggerUserData = 0, otherUserData = 0;
};

/// Names of the joint kinds the world knows. Each kind is a descriptor in the world's joint
/// registry (how it checks, builds and re-frames its constraint); a new kind is a new descriptor.
namespace joint_kind {
inline constexpr const char* kFixed = "fixed";
inline constexpr const char* kBall = "ball";
inline constexpr const char* kHinge = "hinge";
/// Holds two points at a rest length that may change while it runs.
inline constexpr const char* kDistance = "distance";
}  // namespace joint_kind

struct JointDesc {
  /// One of joint_kind's names.
  std::string kind = joint_kind::kBall;
  BodyId bodyA;
  BodyId bodyB;        ///< empty: fixed to the world
  Vec3 anchor;         ///< m, world, where the bodies are joined (at creation)
  Vec3 axis{1, 0, 0};  ///< world, hinge axis (at creation)
  /// Hinge: its angle stays within the limits. Ball: the turn about `axis` stays within the
  /// limits and the bend about the two axes across it within ±`tiltLimit` (a trailer hitch).
  bool useLimits = false;
  float lowerLimit = 0;  ///< deg
  float upperLimit = 0;  ///< deg
  float tiltLimit = 0;   ///< deg, limited ball joints, at most 90
  bool collideConnected = false;
  /// N: a step that needs more than this on one of the joint's rows breaks it for good
  /// (0: never breaks).
  float breakForce = 0;

  // Distance joints: `anchor` is the point on A, `anchorB` the point on B (or in the world).
  Vec3 anchorB;  ///< m, world, at creation
  /// m; below 0: the distance between the anchors at creation.
  float restLength = -1;
  /// Pulls only, like a cable: closer than the rest length the points move freely.
  bool slack = false;
  /// N the link carries at most (0: no limit); pulled harder, it stretches instead.
  float maxForce = 0;
};

/// Where one end of a rope is held.
struct RopePin {
  enum class Kind { Free, World, Body };
  Kind kind = Kind::Free;
  BodyId body;
  /// m: in the body's origin space when held by a body, world space when held in the world.
  Vec3 point;
  static RopePin free() { return {}; }
  static RopePin world(Vec3 p) { return {Kind::World, {}, p}; }
  static RopePin onBody(BodyId b, Vec3 local) { return {Kind::Body, b, local}; }
};

/// A rope of point masses along a path, held by links that only pull. It does not collide.
struct RopeDesc {
  /// m, world: the path the rope starts along, first to last (at least two points).
  std::vector<Vec3> path;
  /// m between neighbouring points of the rope (more points: finer but dearer).
  float resolution = 0.5f;
  /// m; below 0: the path's length.
  float restLength = -1;
  /// kg, the whole rope.
  float mass = 1;
  /// N a link carries at most: the most the rope itself ever pulls on what holds it. Wound
  /// shorter than the distance it spans, it stretches at this pull instead of tearing bodies.
  float maxTension = 2000;
  /// 1/s: how fast the rope's swinging dies away.
  float damping = 0.5f;
  RopePin start, end;
  std::uint64_t userData = 0;
};

/// Grip against slip: rises to the extremum, falls to the asymptote, stays there.
/// Slip is dimensionless (forward: slip ratio; sideways: tangent of the slip angle).
struct FrictionCurve {
  float extremumSlip = 0.15f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.6f;
  float asymptoteValue = 0.75f;
  float stiffness = 1.0f;  ///< multiplies the whole curve
};

/// Defaults suit a wheel carrying about two tonnes (an 8 t truck on four wheels).
struct WheelDesc {
  Vec3 position;                    ///< m, body space: top of the suspension (wheel centre when fully compressed)
  float radius = 0.5f;              ///< m
  float suspensionDistance = 0.3f;  ///< m of travel below the top
  float spring = 120000.0f;         ///< N/m
  float damper = 12000.0f;          ///< N·s/m
  float mass = 60.0f;               ///< kg, for the wheel's spin inertia only
  FrictionCurve forwardFriction{0.15f, 1.0f, 0.6f, 0.75f, 1.0f};
  FrictionCurve sidewaysFriction{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
  uint32_t groundMask = kAllLayers;  ///< layers the wheel stands on
  uint64_t userData = 0;
};

/// What a wheel did in the last step.
struct WheelState {
  bool grounded = false;
  Vec3 hitPoint, hitNormal;
  ColliderId hitCollider;
  BodyId hitBody;
  uint64_t hitUserData = 0;
  float rpm = 0;
  float compression = 0;      ///< m, 0 fully extended .. suspensionDistance fully compressed
  float suspensionForce = 0;  ///< N
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  /// Best lengthwise grip (force over load) the tyre had on this ground at this load; 0 in the air.
  float grip = 0;
  Vec3 center;            ///< m, world, after suspension
  Quat rotation;          ///< world: steer and spin included
  float motorTorque = 0;  ///< N·m
  float brakeTorque = 0;  ///< N·m
  float steerAngle = 0;   ///< deg
};

struct CharacterDesc {
  Vec3 position;             ///< m, world: centre of the capsule
  float height = 2.0f;       ///< m, end to end
  float radius = 0.4f;       ///< m
  float stepOffset = 0.3f;   ///< m, highest ledge walked onto
  float slopeLimit = 45.0f;  ///< deg, steepest ground that counts as ground
  float skinWidth = 0.02f;   ///< m kept free around the capsule
  int layer = 0;
  uint64_t userData = 0;
};

/// Which sides of the capsule touched something during a move.
struct CharacterCollisions {
  bool sides = false, above = false, below = false;
};

}  // namespace snow
