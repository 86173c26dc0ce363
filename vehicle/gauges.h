#pragma once
// What the instruments read off the vehicle: shares of full scale, 0 when a scale is missing.
#include <cmath>

#include "platform/scene_object.h"
#include "vehicle/VehicleController.h"

namespace snow {

/// `value` / `full`, or 0 when that is not a finite number (a scale of 0 in content).
inline float shareOf(float value, float full) {
  float s = value / full;
  return std::isfinite(s) ? s : 0.0f;
}
inline float rpmFraction(const VehicleController& car) { return shareOf(car.engineRpm(), car.maxEngineRpm); }
inline float fuelFraction(const VehicleController& car) { return shareOf(car.tankLevel, car.tankCapacity); }

/// The controller of the vehicle `part` belongs to: on its root, else the first below the root.
inline VehicleController* vehicleOf(SceneObject& part) {
  SceneObject& root = part.transform().root()->sceneObject();
  if (auto* c = root.getComponent<VehicleController>()) return c;
  return root.getComponentInChildren<VehicleController>(true);
}

}  // namespace snow
