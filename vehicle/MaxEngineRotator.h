#pragma once
#include "platform/component_type.h"
#include "vehicle/Egz.h"

namespace snow {

class VehicleController;

/// A part the engine spins (a fan, a drum): faster with engine speed.
class MaxEngineRotator : public Component {
 public:
  Ref<VehicleController> _car;
  /// deg/s at the engine's maximum speed.
  float Speed = 360;
  Egz::Type _axis = Egz::Type::z;
  /// deg turned so far.
  Vec3 _angle;

  void onFrame() override;
  static void describe(ClassBuilder<MaxEngineRotator>& b);
};

}  // namespace snow
