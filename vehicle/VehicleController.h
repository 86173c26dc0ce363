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
  /// m from the cargo pool's origin, in its space, to where a load's own mass centres: a load
  /// moves the centre of mass of the body it rides on there by its share of the mass.
  Vec3 cargoCentre{0, 0.5f, 0};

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
  /// The body the cargo rides on: the one the cargo pool is on (a trailer's), else the vehicle's.
  Rigidbody* cargoBody() const;
  /// A load of (`factor` - 1) times the vehicle's own mass comes on board (`load`) or goes off.
  /// On the vehicle's own body its mass is multiplied or divided by `factor`; on a trailer the
  /// same weight is added to or taken from the trailer, never below its own. The load's mass
  /// sits at `cargoCentre`, and the springs under it take it at their ride height.
  void carryCargo(float factor, bool load);
  /// Adds one step of driving at `kmh` to the distance counter.
  void countDistance(float kmh, float stepSeconds);

 private:
  std::string emptyTankDetail() const override;
  /// The cargo body as built, taken before its first load.
  bool emptyKnown_ = false;
  float emptyMass_ = 0;
  Vec3 emptyCentre_;
};

/// The saved steering method: 0 touch buttons, 1 steering wheel, 2 tilt; false for any other value.
bool steeringModeFromSetting(int value, SteeringMode& mode);

}  // namespace snow
