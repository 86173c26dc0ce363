#pragma once
// Cameras of the rendering model: a perspective projection for the front end and for code that
// needs to know where something shows on screen, and a chase camera for the exterior view.
#include "platform/component_type.h"

namespace snow {

class Scene;

/// Looks along its transform's forward (+Z), up along its up (+Y).
class Camera : public Component {
 public:
  /// deg, vertical.
  float fieldOfView = 60;
  /// m.
  float nearClip = 0.3f;
  float farClip = 1000;

  /// Width over height of the screen it draws to.
  float aspect() const;
  /// Viewport position of a world point: x and y 0..1 across the screen from the bottom
  /// left when the point is in view, and its depth (m in front of the camera; negative behind).
  Vec3 worldToViewport(Vec3 world) const;
  /// The camera tagged "MainCamera", else the first active camera, or nullptr.
  static Camera* main(const Scene& scene);

  static void describe(ClassBuilder<Camera>& b);
};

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
