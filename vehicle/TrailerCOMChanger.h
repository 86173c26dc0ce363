#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

class Rigidbody;
class VehicleController;
class WheelCollider;

/// Sits the trailer's centre of mass at a marker and drives the trailer's wheels with the
/// towing vehicle's throttle, so a trailer helps instead of dragging.
class TrailerCOMChanger : public Component {
 public:
  Ref<Transform> Com;
  Ref<Rigidbody> _body;
  Ref<VehicleController> _car;
  std::vector<Ref<WheelCollider>> colliders;
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<TrailerCOMChanger>& b);
};

}  // namespace snow
