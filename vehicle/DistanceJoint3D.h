#pragma once
#include "platform/component_type.h"

namespace snow {

class Rigidbody;

/// A rigid rod from the body to an anchor: swings under gravity, damped across the rod.
class DistanceJoint3D : public Component {
 public:
  Ref<Transform> Anchor;
  bool DetermineDistanceOnStart = true;
  /// m.
  float Distance = 0;
  /// Gravity multiplier.
  float Spring = 0.1f;
  float Damper = 5;

  void onCreate() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;
  static void describe(ClassBuilder<DistanceJoint3D>& b);

 private:
  Ref<Rigidbody> body_;
};

}  // namespace snow
