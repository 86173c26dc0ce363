#pragma once
#include "platform/component_type.h"
#include "platform/transform.h"

namespace snow {

/// A camera that circles its target: one finger turns it, two fingers pinch to zoom.
class OrbitCamera : public Component {
 public:
  Ref<Transform> TargetLookAt;
  /// Current distance to the target, m.
  float Distance = 10;
  /// Zoom limits, m.
  float DistanceMin = 3, DistanceMax = 20;
  float startingDistance = 10;
  /// Zoom target, m.
  float desiredDistance = 10;
  /// Yaw, degrees.
  float mouseX = 0;
  /// Pitch, degrees.
  float mouseY = 0;
  /// Degrees per pixel of drag.
  float X_MouseSensitivity = 0.3f, Y_MouseSensitivity = 0.3f;
  /// Distance per pixel of pinch, m.
  float MouseWheelSensitivity = 5;
  /// Pitch limits, degrees.
  float Y_MinLimit = -10, Y_MaxLimit = 60;
  /// Smoothing time of the distance, s.
  float DistanceSmooth = 0.05f;
  float velocityDistance = 0;
  Vec3 desiredPosition;
  /// Smoothing times of x and z, and of y, s.
  float X_Smooth = 0.05f;
  float Y_Smooth = 0.1f;
  float velX = 0, velY = 0, velZ = 0;
  /// The smoothed camera position.
  Vec3 position;
  /// Two fingers are down.
  bool Zooming = false;
  /// The camera reacts to the pointer.
  bool Work = false;
  /// Pointer position at the last step of a drag, pixels.
  float startxp = 0, startyp = 0;

  void onFirstFrame() override;
  void onFrame() override;
  void onAfterFrame() override;
  void WorkOn() { Work = true; }
  void WorkOff() { Work = false; }
  /// Yaw and pitch 0, distance back to where it started.
  void Reset();
  static void describe(ClassBuilder<OrbitCamera>& b);

  /// Wraps an angle into [-360, 360], then clamps it to [min, max].
  static float ClampAngle(float angle, float min, float max);
  /// A critically damped spring towards `target` taking about `smoothTime` s.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

 private:
  bool wasHeld_ = false;
};

}  // namespace snow
