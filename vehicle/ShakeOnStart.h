#pragma once
#include "platform/component_type.h"

namespace snow {

/// Shakes about its z axis for a while after activation, then settles.
class ShakeOnStart : public Component {
 public:
  /// s of shaking.
  float ShakeTime = 0.5f;
  float _countTimer = 0;
  /// deg either side.
  float ShakeAmount = 5;
  /// deg/s.
  float ShakeSpeed = 100;
  /// deg: x and y as set; z the shake's angle now.
  Vec3 shakeAngle;

  void onActivate() override { _countTimer = ShakeTime; }
  void onFrame() override;
  static void describe(ClassBuilder<ShakeOnStart>& b);
};

}  // namespace snow
