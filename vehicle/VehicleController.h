#pragma once
#include "platform/vehicle/vehicle_simulation.h"

namespace snow {

/// The vehicle in play: the platform's simulation plus what the game keeps on it — fuel that
/// comes from and goes back to the save, trip counters for the results screen, the carrying
/// rule's flag and limit, and the cargo pool.
class VehicleController : public VehicleSimulation {
 public:
  float tankCapacity = 100;
  float consumptionRate = 0.5f;
  /// The fuel step runs only while on (a mission is running).
  bool fuelConsumption = false;
  /// Fuel burnt since creation.
  float fuelConsumed = 0;
  /// Seconds of game time since creation.
  float tripTimer = 0;
  /// Sum of km/h × step seconds since creation; 3.6 units are a metre.
  float distanceDriven = 0;
  /// Units of `distanceDriven` in a metre.
  static constexpr float kDistanceUnitsPerMetre = 3.6f;
  /// A fragile load is aboard.
  bool carrying = false;
  /// km/h at or above which a collision while carrying fails the level.
  float speedLimit = 0;
  /// Its children are the cargo pieces.
  Ref<Transform> cargoPool;

  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;
  static void describe(ClassBuilder<VehicleController>& b);
  /// What the content check rejects: no wheels, gears out of order, extra axles that are not rear ones.
  static void checkSetUp(const VehicleController& v, std::vector<FieldProblem>& problems);

  /// One fuel step at `rpm` over `stepSeconds`; stores the tank under "Fuel" + "CarID".
  void runFuelStep(float rpm, float stepSeconds);
  /// The crash rule: a hard collision (with contact points) while carrying at `speedLimit` km/h
  /// or more fails the level through the first "GameEngine" in the scene.
  void crashRule(const Collision& c);
  /// Adds one step of driving at `kmh` to the distance counter.
  void countDistance(float kmh, float stepSeconds);

 private:
  std::string emptyTankDetail() const override;
};

/// The saved steering method: 0 touch buttons, 1 steering wheel, 2 tilt; false for any other value.
bool steeringModeFromSetting(int value, SteeringMode& mode);

}  // namespace snow
