#pragma once
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"

namespace snow {

/// A walking character's capsule, moved by code with collide-and-slide. Its object's layer is
/// the capsule's; trigger volumes it walks into report it (TriggerEntry::otherObject).
class CharacterController : public Component {
 public:
  /// m, end to end.
  float height = 1.8f;
  /// m.
  float radius = 0.35f;
  /// m, highest ledge walked onto.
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

  /// Moves by `delta` (m, world) now and puts the transform there. A transform moved by code
  /// in between places the capsule there first.
  CharacterCollisions move(Vec3 delta);
  bool isGrounded() const;
  /// Empty while inactive.
  CharacterId id() const { return id_; }

 private:
  friend class PhysicsScene;
  /// Puts the capsule where the transform is, if code moved the transform.
  void followTransform();
  Vec3 capsuleOffset() const;
  CharacterId id_;
  Vec3 seenPosition_;
};

}  // namespace snow
