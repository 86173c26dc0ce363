#pragma once
#include "platform/component_type.h"

namespace snow {

class WheelCollider;

/// Puts a wheel model where its wheel collider's wheel is and spins it with the wheel.
class WheelAlign : public Component {
 public:
  Ref<WheelCollider> Wheel;
  void onFrame() override;
  static void describe(ClassBuilder<WheelAlign>& b);
};

}  // namespace snow
