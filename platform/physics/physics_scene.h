#pragma once
// A scene's physics: its world, and the way from the world's handles back to components.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/physics/physics_events.h"
#include "platform/physics/physics_world.h"

namespace snow {

class Log;
class Scene;

class PhysicsScene {
 public:
  PhysicsScene(Scene& scene, Log& log);
  ~PhysicsScene();

  PhysicsWorld& world() { return world_; }
  Vec3 gravity() const { return world_.gravity(); }

  /// One fixed step: bodies moved by code are synced in, the world steps, transforms follow
  /// the bodies, then the step's trigger entries and collisions go to both objects' components.
  void step(float dt);

  /// Closest hit along a ray within `maxDistance` on the layers of `layerMask`.
  std::optional<RaycastResult> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                       std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

  // Components register themselves.
  Collider* colliderOf(ColliderId id) const;
  Rigidbody* bodyOf(BodyId id) const;
  std::uint64_t key(Component& c);

 private:
  struct Impl;
  Scene& scene_;
  Log& log_;
  PhysicsWorld world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace snow
