/*
 * Sets the body's centre of mass once, then passes the towing vehicle's signed throttle to the
 * listed wheels every frame.
 */
#include "vehicle/TrailerCOMChanger.h"

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle/VehicleController.h"

namespace snow {

void TrailerCOMChanger::describe(ClassBuilder<TrailerCOMChanger>& b) {
  b.field("Com", &TrailerCOMChanger::Com)
      .field("_body", &TrailerCOMChanger::_body)
      .field("_car", &TrailerCOMChanger::_car)
      .field("colliders", &TrailerCOMChanger::colliders);
}

// The marker is read only here, so moving it later does not shift the centre of mass.
void TrailerCOMChanger::onFirstFrame() { _body->setCenterOfMass(Com->localPosition()); }

void TrailerCOMChanger::onFrame() {
  // Throttle 0.5 with direction -1 gives -0.5 for each wheel.
  float torque = _car->throttleInput() * static_cast<float>(_car->direction);
  for (auto& w : colliders) w->setMotorTorque(torque);
}

}  // namespace snow
