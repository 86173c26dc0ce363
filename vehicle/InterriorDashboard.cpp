/*
 * Drives the cab's instruments from the vehicle's state each frame. The first frame resolves the
 * vehicle and, unless one is set, the camera to turn. Every update then takes the steering angle
 * for the wheel and camera, and scales speed, fuel and engine speed by each needle's limit. Each
 * stored rotation has one driven axis, so its other two keep their configured values.
 */
#include "vehicle/InterriorDashboard.h"

#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "vehicle/gauges.h"

namespace snow {

void InterriorDashboard::describe(ClassBuilder<InterriorDashboard>& b) {
  b.field("_SteeringWheel", &InterriorDashboard::_SteeringWheel)
      .field("_SpeedNeedle", &InterriorDashboard::_SpeedNeedle)
      .field("_RpmNeedle", &InterriorDashboard::_RpmNeedle)
      .field("_fuelNeedle", &InterriorDashboard::_fuelNeedle)
      .field("_car", &InterriorDashboard::_car)
      .field("_speedLimit", &InterriorDashboard::_speedLimit)
      .field("_fuellimit", &InterriorDashboard::_fuellimit)
      .field("_rpmlimit", &InterriorDashboard::_rpmlimit)
      .field("_steeringrotate", &InterriorDashboard::_steeringrotate)
      .field("_speedrotate", &InterriorDashboard::_speedrotate)
      .field("_rpmrotate", &InterriorDashboard::_rpmrotate)
      .field("_fuelrotate", &InterriorDashboard::_fuelrotate)
      .field("_camrotate", &InterriorDashboard::_camrotate)
      .field("_cam", &InterriorDashboard::_cam)
      .check([](const InterriorDashboard& d, std::vector<FieldProblem>& problems) {
        // A needle that is on needs its transform; one that is off may have none.
        auto needle = [&](float limit, const Ref<Transform>& t, const char* field) {
          // This is the same zero test that the frame update uses before it demands the needle's
          // transform, so the two must change together.
          if (limit != 0 && !t) problems.push_back({field, "a needle with a non-zero limit needs its transform"});
        };
        needle(d._speedLimit, d._SpeedNeedle, "_SpeedNeedle");
        needle(d._fuellimit, d._fuelNeedle, "_fuelNeedle");
        needle(d._rpmlimit, d._RpmNeedle, "_RpmNeedle");
      });
}

void InterriorDashboard::onFirstFrame() {
  // The lookup replaces any vehicle set in the scene.
  _car = vehicleOf(sceneObject());
  // A camera set in the scene wins over the search below.
  if (_cam) return;
  // The vehicle camera: its follow camera's, which the cab view sets at the eye point (where
  // this turn shows; outside, the follow camera places it afresh after every frame's updates).
  FollowCamera* follow = _car ? _car->followCamera.get() : nullptr;
  // Without a follow camera on the vehicle, the first one in the scene serves; if that yields no
  // camera either, one is sought under this object's root.
  if (!follow) follow = scene().findFirst<FollowCamera>();
  if (follow) _cam = follow->getComponent<Camera>();
  if (!_cam) _cam = transform().root()->sceneObject().getComponentInChildren<Camera>(true);
}

void InterriorDashboard::onFrame() {
  VehicleController& car = need(_car, "_car");
  const WheelCollider* frontLeft = car.frontWheels.empty() ? nullptr : car.frontWheels[0].get();
  // The first front wheel speaks for the axle; the vehicle's own steering angle stands in when the
  // list is empty or its first entry is unset.
  const float steer = frontLeft ? frontLeft->steerAngle() : car.frontSteerAngle();
  if (Transform* wheel = _SteeringWheel.get()) {
    // Road wheels at 20 degrees turn the steering wheel to 120.
    _steeringrotate.z = steer * kSteeringRatio;
    wheel->setLocalEulerAngles(_steeringrotate);
  }
  if (_speedLimit != 0) {
    // With a limit of 240, a share of 0.5 puts the needle at 120 degrees. A negative limit turns
    // it the other way.
    _speedrotate.x = _speedLimit * shareOf(car.speed(), car.maxSpeed);
    need(_SpeedNeedle, "_SpeedNeedle").setLocalEulerAngles(_speedrotate);
  }
  if (_fuellimit != 0) {
    _fuelrotate.x = _fuellimit * fuelFraction(car);
    need(_fuelNeedle, "_fuelNeedle").setLocalEulerAngles(_fuelrotate);
  }
  if (_rpmlimit != 0) {
    _rpmrotate.x = _rpmlimit * rpmFraction(car);
    need(_RpmNeedle, "_RpmNeedle").setLocalEulerAngles(_rpmrotate);
  }
  // The camera is optional: without one the instruments still work.
  if (Camera* cam = _cam.get()) {
    // Half of full lock gives a share of 0.5 and a turn of 5 degrees.
    _camrotate.y = shareOf(steer, car.steeringLimit()) * kCameraTurn;
    cam->transform().setLocalEulerAngles(_camrotate);
  }
}

}  // namespace snow
