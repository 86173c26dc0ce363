#pragma once
// The walking player: a capsule moved by the on-foot axes, and the head that looks up and down.
#include "platform/component_type.h"

namespace snow {

class CharacterController;

/// Walks its object's character controller by the virtual axes "xWalk" (strafe) and "yWalk"
/// (forward), -1..1, and turns it about the vertical by "yRot". Keys and a gamepad, when in use,
/// take the place of what the on-screen joystick and the look drag wrote. While it runs the
/// on-foot actions are live.
class FirstPersonWalker : public Component {
 public:
  /// m/s at full stick: a brisk walk in boots on snow.
  float walkSpeed = 1.6f;
  /// deg of turn for one unit of "yRot" written in a frame (a look drag's amount).
  float degreesPerUnit = 1;
  /// deg/s at full gamepad stick.
  float stickTurnRate = 120;
  /// m/s² pulling it down while it is off the ground.
  float gravity = 9.81f;

  /// m/s downwards now.
  float fallSpeed() const { return fallSpeed_; }

  static void describe(ClassBuilder<FirstPersonWalker>& b);
  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onFrame() override;

 private:
  CharacterController* capsule_ = nullptr;
  float fallSpeed_ = 0;
};

/// The walker's view: pitches its object (the head with the camera) by "xRot", within limits.
class LookCamera : public Component {
 public:
  /// deg of pitch for one unit of "xRot" written in a frame.
  float degreesPerUnit = 1;
  /// deg/s at full gamepad stick.
  float stickTurnRate = 90;
  /// deg below and above the horizon the view stops at.
  float minPitch = -80;
  float maxPitch = 80;

  /// deg above the horizon now.
  float pitch() const { return pitch_; }

  static void describe(ClassBuilder<LookCamera>& b);
  void onActivate() override;
  void onFrame() override;

 private:
  float pitch_ = 0;
};

/// This frame's amount of `axis`: the action of that name while a key or stick drives it
/// (`rate` per second times the frame), else the virtual axis the touch layer wrote times `perUnit`.
float walkingAmount(const Input& in, const std::string& axis, float rate, float perUnit, float dt);

}  // namespace snow
