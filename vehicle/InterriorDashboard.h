#pragma once
#include "platform/component_type.h"

namespace snow {

class Camera;
class VehicleController;

/// The cab's instruments: steering wheel, speed, fuel and engine-speed needles, and the cockpit
/// camera turning a little into a bend.
class InterriorDashboard : public Component {
 public:
  Ref<Transform> _SteeringWheel;
  Ref<Transform> _SpeedNeedle, _RpmNeedle, _fuelNeedle;
  Ref<VehicleController> _car;
  /// deg at full scale; 0 switches that needle off.
  float _speedLimit = 0, _fuellimit = 0, _rpmlimit = 0;
  /// deg: the rotations last written (the axes not driven keep the scene's values).
  Vec3 _steeringrotate, _speedrotate, _rpmrotate, _fuelrotate, _camrotate;
  Ref<Camera> _cam;

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<InterriorDashboard>& b);

  /// The wheel turns this many times the road wheels' angle.
  static constexpr float kSteeringRatio = 6;
  /// deg the camera turns at full lock.
  static constexpr float kCameraTurn = 10;
};

}  // namespace snow
