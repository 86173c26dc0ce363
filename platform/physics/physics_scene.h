#pragma once
// A scene's physics: its world, and the way from the world's handles back to components.
//
// One fixed step (PhysicsScene::step), after every component's onPhysicsStep:
//   1. sync in: bodies whose transform code moved since the last step are teleported there,
//      kinematic bodies move to theirs, static colliders follow their transforms, fields set
//      by code (mass, sizes, layers...) are handed over, wheels get their torques and steering
//   2. the world steps
//   3. write back: dynamic bodies' transforms take their bodies' position and rotation
//   4. the step's trigger entries, then its collisions, go to the components of both sides
// Queries between steps see the world as the last step (or the last creation) left it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/physics/drawn_poses.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/physics_world.h"

namespace snow {

class CharacterController;
class Collider;
class Component;
class BodyLink;
class Log;
class Rigidbody;
class Scene;
class SceneObject;
class Transform;
class WheelCollider;

class PhysicsScene {
 public:
  /// World warnings go to `log`, once each, as the world reports them.
  PhysicsScene(Scene& scene, Log& log);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  PhysicsWorld& world() { return world_; }
  /// m/s².
  Vec3 gravity() const { return world_.gravity(); }

  /// One fixed step of `dt` seconds, in the order written at the top of this file.
  void step(float dt);

  /// Closest hit along a ray within `maxDistance` (m) on the layers of `layerMask`.
  std::optional<RaycastResult> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                       std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

  /// The collider component a world collider stands for, or nullptr.
  Collider* colliderOf(ColliderId id) const;
  /// The Rigidbody a world body stands for, or nullptr (a character's capsule has none).
  Rigidbody* bodyOf(BodyId id) const;
  /// The component a world object's userData names, or nullptr once it is gone.
  Component* componentOf(std::uint64_t userData) const;
  /// The userData that names `c` in the world (made on first use, never reused).
  std::uint64_t key(Component& c);

  /// A value that must be above 0 (radius, mass, size): a bad one is refused with one log line
  /// naming object and field, and `minimum` is used instead.
  static float positive(const Component& c, std::string_view field, float value, float minimum);
  /// Logs "bad value in PATH (Type.field): problem" as an error, once per scene however often
  /// the same set-up is rebuilt.
  static void refuse(const Component& c, std::string_view field, std::string_view problem);
  /// m and kg: what refused lengths and masses become.
  static constexpr float kMinLength = 0.01f;
  static constexpr float kMinMass = 0.01f;

  /// Where bodies are drawn `share` (0..1) of a step past the last step's start.
  DrawnPoses drawnPoses(float share) const;
  /// `follower` (a chase camera, carried by no body) is drawn at `at` this frame: where it
  /// would be following a body where that is drawn. Nullopt: where it is.
  void drawFollowerAt(const SceneObject& follower, std::optional<Pose> at);

  /// Links (joints, ropes) come and go through these, from their activation moments; a link
  /// added once is made whenever its bodies are in the world.
  void addLink(BodyLink& link);
  void removeLink(BodyLink& link);

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class WheelCollider;
  friend class CharacterController;
  struct Impl;

  // Components come and go through these, from their activation moments.
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void rebuildCollider(Collider& c);
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);
  void addCharacter(CharacterController& c);
  void removeCharacter(CharacterController& c);

  Scene& scene_;
  Log& log_;
  PhysicsWorld world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace snow
