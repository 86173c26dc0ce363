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

/// Sits the trailer's centre of mass at a marker and drives the trailer's wheels with the
/// towing vehicle's throttle, so a trailer helps instead of dragging.
class TrailerCOMChanger : public Component {
 public:
  Ref<Transform> Com;
  Ref<class Rigidbody> _body;
  Ref<class VehicleController> _car;
  std::vector<Ref<WheelCollider>> colliders;
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<TrailerCOMChanger>& b);
};

/// An axle that sits on one point and aims at another.
class StableAxe : public Component {
 public:
  Ref<Transform> Fix;
  Ref<Transform> Look;
  void onFrame() override;
  static void describe(ClassBuilder<StableAxe>& b) { b.field("Fix", &StableAxe::Fix).field("Look", &StableAxe::Look); }
};

/// A linkage that aims at where its target ended the frame.
class AxsSync : public Component {
 public:
  Ref<Transform> Target;
  void onAfterFrame() override;
  static void describe(ClassBuilder<AxsSync>& b) { b.field("Target", &AxsSync::Target); }
};

}  // namespace snow
