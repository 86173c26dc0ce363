#pragma once
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"

namespace snow {

/// A walking character's capsule, moved by code with collide-and-slide.
class CharacterController : public Component {
 public:
  float height = 1.8f;
  float radius = 0.35f;
  float stepOffset = 0.3f;
  /// deg.
  float slopeLimit = 45;
  /// m, in the object's space.
  Vec3 center{0, 0.9f, 0};

  static void describe(ClassBuilder<CharacterController>& b);
  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;

  /// Moves by `delta` (m, world) now and puts the transform there.
  CharacterCollisions move(Vec3 delta);
  bool isGrounded() const;
  CharacterId id() const { return id_; }

 private:
  friend class PhysicsScene;
  CharacterId id_;
};

}  // namespace snow
