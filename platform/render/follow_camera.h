#pragma once
// The chase camera of the exterior view.
#include "platform/component_type.h"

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

  /// Jumps to where it should be (a new scene, a teleported vehicle).
  void snap();
  /// Where the camera would be with nothing in the way, given the target (its current position when none).
  Vec3 desiredPosition() const;

  static void describe(ClassBuilder<FollowCamera>& b);
  void onActivate() override { snapNext_ = true; }
  void onAfterFrame() override;

 private:
  /// Heading of the target on the ground; kept while the target points straight up or down.
  Vec3 targetHeading() const;
  /// Places the camera for this frame; `k` 0..1 is the share of the swing closed now.
  void place(float k, float dt);
  /// `p` lies inside (or within `clearance` of) a box of the target's own rig.
  bool insideRig(Vec3 p) const;
  /// m from the target along the way to `wanted` that is free of other objects' colliders.
  float freeLength(Vec3 from, Vec3 wanted) const;
  mutable Vec3 lastHeading_ = Vec3::forward();
  Vec3 heading_ = Vec3::forward();
  float pivotHeight_ = 0;
  /// m from the target to the camera now: pulled in at once by an obstacle, eased out after.
  float boom_ = -1;
  /// rad above the ground plane, seen from the target: raised over an obstacle behind.
  float pitch_ = -1;
  bool snapNext_ = true;
};

}  // namespace snow
