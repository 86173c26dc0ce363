#pragma once
// The chase camera of the exterior view.
#include <optional>

#include "platform/component_type.h"
#include "platform/physics/physics_types.h"

namespace snow {

/// Keeps its transform behind and above `target`, looking at it, and on the target's side of
/// anything solid between them (a wall behind a reversing truck). Only its swing follows the
/// target softly: the distance holds while the target speeds up or backs towards it. Its
/// enabled flag is the exterior view: the game turns it off for the cab view.
class FollowCamera : public Component {
 public:
  Ref<Transform> target;
  /// m behind the target, along its heading on the ground plane.
  float distance = 12;
  /// m above the target.
  float height = 4.5f;
  /// 1/s: how fast it swings round to the target's heading and follows its height; 0 snaps.
  float damping = 4;
  /// m kept between the camera and a collider that stands between it and the target.
  float clearance = 0.6f;
  /// deg: the field of view it gives its object's camera each time it takes over the view (the
  /// cab view narrows it); 0 leaves the camera's own.
  float fieldOfView = 0;

  /// Jumps to where it should be (a new scene, a teleported vehicle).
  void snap();
  /// Where the camera would be with nothing in the way, given the target (its current position when none).
  Vec3 desiredPosition() const;

  static void describe(ClassBuilder<FollowCamera>& b);
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override { onDeactivate(); }
  void onAfterFrame() override;

 private:
  /// What the camera's soft swing has reached.
  struct Swing {
    /// The target's last heading on the ground that had one (it may point straight up or down).
    Vec3 lastHeading = Vec3::forward();
    Vec3 heading = Vec3::forward();
    float pivotHeight = 0;
    /// m from the target to the camera now: pulled in at once by an obstacle, eased out after.
    float boom = -1;
    /// rad above the ground plane, seen from the target: raised over an obstacle behind.
    float pitch = -1;
  };
  /// Heading of `rotation`'s forward on the ground; the last one while it points up or down.
  static Vec3 headingOf(Swing& s, Quat rotation);
  /// Where the camera stands for this frame behind a target at `target`; `k` 0..1 is the share
  /// of the swing closed now. Empty when nothing finite comes of it.
  std::optional<Pose> place(Swing& s, const Pose& target, float k, float dt) const;
  /// `p` lies inside (or within `clearance` of) a box of the target's own rig.
  bool insideRig(Vec3 p) const;
  /// m from the target along the way to `wanted` that is free of other objects' colliders.
  float freeLength(Vec3 from, Vec3 wanted) const;
  mutable Swing swing_;
  /// The same camera following the target where it is drawn, between physics steps: where
  /// the camera is drawn, so the target holds still in the picture.
  Swing drawnSwing_;
  bool snapNext_ = true;
};

}  // namespace snow
