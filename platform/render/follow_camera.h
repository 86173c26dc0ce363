#pragma once
// The chase camera of the exterior view.
#include "platform/component_type.h"

namespace snow {

/// Keeps its transform behind and above `target`, looking at it. Its enabled flag is the
/// exterior view: the game turns it off for the cab view.
class FollowCamera : public Component {
 public:
  Ref<Transform> target;
  /// m behind the target, along its heading on the ground plane.
  float distance = 12;
  /// m above the target.
  float height = 4.5f;
  /// 1/s: how fast it closes the gap to where it should be; 0 snaps.
  float damping = 4;

  /// Jumps to where it should be (a new scene, a teleported vehicle).
  void snap();
  /// Where the camera should be now, given the target (its current position when none).
  Vec3 desiredPosition() const;

  static void describe(ClassBuilder<FollowCamera>& b);
  void onActivate() override { snapNext_ = true; }
  void onAfterFrame() override;

 private:
  /// Heading of the target on the ground; kept while the target points straight up or down.
  Vec3 heading() const;
  mutable Vec3 lastHeading_ = Vec3::forward();
  bool snapNext_ = true;
};

}  // namespace snow
