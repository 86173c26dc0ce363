#pragma once
#include "platform/component_type.h"

namespace snow {

/// Turns about the world's vertical at a steady rate.
class RotateSeeker : public Component {
 public:
  /// deg/s.
  float Speed = 20;
  Ref<Transform> trans;

  void onFrame() override;
  static void describe(ClassBuilder<RotateSeeker>& b) {
    b.field("Speed", &RotateSeeker::Speed).field("trans", &RotateSeeker::trans);
  }
};

}  // namespace snow
