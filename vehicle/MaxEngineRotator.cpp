/*
 * Adds to a stored angle about one chosen axis each frame and writes it as the local rotation, so
 * a stopped engine leaves the part where it is.
 */
#include "vehicle/MaxEngineRotator.h"

#include "platform/time.h"
#include "vehicle/VehicleController.h"
#include "vehicle/gauges.h"

namespace snow {

void MaxEngineRotator::describe(ClassBuilder<MaxEngineRotator>& b) {
  b.field("_car", &MaxEngineRotator::_car, rule::required())
      .field("Speed", &MaxEngineRotator::Speed)
      .field("_axis", &MaxEngineRotator::_axis, axisNames())
      .field("_angle", &MaxEngineRotator::_angle);
}

void MaxEngineRotator::onFrame() {
  const float rpm = rpmFraction(need(_car, "_car"));
  // At half engine speed and Speed 360, a 0.02 s frame adds 3.6 degrees.
  onAxis(_angle, _axis) += time().deltaTime() * Speed * rpm;
  transform().setLocalEulerAngles(_angle);
}

}  // namespace snow
