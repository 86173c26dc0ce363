/*
 * Adds the game's own rules to the platform's vehicle simulation: saved fuel, trip counters, a
 * crash rule and cargo weight. onCreate runs the base set-up first, then reads the steering mode
 * and tank level from the preferences and hangs crashRule on the simulation's hard-collision
 * callback. On a physics step the simulation moves first, then engine speed is turned into burnt
 * fuel and road speed into distance; frames only advance the trip timer. carryCargo stands apart
 * from that cycle: it changes a body's mass, springs and centre of mass together, measured against
 * the empty body it remembers from the first load.
 */
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "core/chosen_vehicle.h"
#include "core/prefs_store.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace snow {

// An unknown value leaves `mode` untouched, so onCreate can ignore the result and keep the mode it
// already had.
bool steeringModeFromSetting(int value, SteeringMode& mode) {
  switch (value) {
    case 0: mode = SteeringMode::TouchButtons; return true;
    case 1: mode = SteeringMode::SteeringWheel; return true;
    case 2: mode = SteeringMode::Tilt; return true;
    default: return false;
  }
}

void VehicleController::describe(ClassBuilder<VehicleController>& b) {
  describeSimulation(b);
  b.field("tankCapacity", &VehicleController::tankCapacity)
      .field("consumptionRate", &VehicleController::consumptionRate)
      .field("fuelConsumption", &VehicleController::fuelConsumption)
      .field("fuelConsumed", &VehicleController::fuelConsumed)
      .field("tripTimer", &VehicleController::tripTimer)
      .field("distanceDriven", &VehicleController::distanceDriven)
      .field("carrying", &VehicleController::carrying)
      .field("speedLimit", &VehicleController::speedLimit)
      .field("cargoPool", &VehicleController::cargoPool)
      .field("cargoCentre", &VehicleController::cargoCentre)
      .check(checkSetUp);
}

void VehicleController::checkSetUp(const VehicleController& v, std::vector<FieldProblem>& problems) {
  if (v.frontWheels.empty() && v.rearWheels.empty() && v.extraRearWheels.empty())
    problems.push_back({"frontWheels", "a vehicle needs wheels: frontWheels and rearWheels are empty"});
  if (v.gearRatios.empty()) problems.push_back({"gearRatios", "a vehicle needs at least one forward gear"});
  // Ratios must fall strictly from gear to gear. With 3.5, 2.1, 2.1 the third entry is reported,
  // since an equal ratio counts as out of order. A ratio of 0 or less gets only the first message.
  for (std::size_t i = 0; i < v.gearRatios.size(); ++i) {
    float r = v.gearRatios[i];
    if (r <= 0)
      problems.push_back(
          {"gearRatios[" + std::to_string(i) + "]", "gear ratio " + formatFloat(r) + " must be more than 0"});
    else if (i > 0 && r >= v.gearRatios[i - 1])
      problems.push_back({"gearRatios[" + std::to_string(i) + "]",
                          "gears out of order: gear " + std::to_string(i + 1) + " (" + formatFloat(r) +
                              ") must be lower than gear " + std::to_string(i) + " (" +
                              formatFloat(v.gearRatios[i - 1]) + ")"});
  }
  // An extra axle is a further rear axle: behind the front axle and not one of its wheels.
  const Transform& self = v.transform();
  float frontAxle = 1e30f;  // the rearmost front wheel
  for (const auto& w : v.frontWheels)
    if (w) frontAxle = std::min(frontAxle, self.inverseTransformPoint(w->transform().position()).z);
  for (std::size_t i = 0; i < v.extraRearWheels.size(); ++i) {
    const WheelCollider* w = v.extraRearWheels[i].get();
    if (!w) continue;
    std::string field = "extraRearWheels[" + std::to_string(i) + "]";
    bool isFront = std::any_of(v.frontWheels.begin(), v.frontWheels.end(), [&](const auto& f) { return f.get() == w; });
    float z = self.inverseTransformPoint(w->transform().position()).z;
    // Both positions are z in the vehicle's own space, so its heading in the world doesn't matter.
    // With the rearmost front wheel at z 1.4, an extra wheel at 1.4 is rejected and one at 1.3
    // passes.
    if (isFront || (!v.frontWheels.empty() && z >= frontAxle))
      problems.push_back(
          {field, "\"" + w->sceneObject().path() + "\" is not a rear wheel: extra axles go behind the front axle"});
  }
}

void VehicleController::onCreate() {
  VehicleSimulation::onCreate();
  steeringModeFromSetting(keys::Steer.get(prefs()), steeringMode);
  tankCapacity = 100;
  consumptionRate = 0.5f;
  tankLevel = keys::fuel(chosenVehicle(prefs())).get(prefs());
  onHardCollision = [this](const Collision& c) { crashRule(c); };
}

void VehicleController::crashRule(const Collision& c) {
  // The negated comparison also turns away a speed that is not a number.
  if (c.contacts.empty() || !carrying || !(speed() >= speedLimit)) return;
  // The level controller's class lives with the missions: reach it by its declared operation.
  for (const auto& o : scene().objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    Component* ge = o->findComponent("GameEngine");
    if (!ge) continue;
    if (const OperationInfo* fail = ge->type().operation("LevelFailed")) fail->call(*ge, {});
    // The search ends at the first active object with a "GameEngine", whether or not it declares
    // the operation, so one collision fails the level at most once.
    return;
  }
}

void VehicleController::onFrame() {
  VehicleSimulation::onFrame();
  tripTimer += time().deltaTime();
}

void VehicleController::onPhysicsStep() {
  VehicleSimulation::onPhysicsStep();
  float dt = time().fixedDeltaTime();
  if (fuelConsumption) runFuelStep(engineRpm(), dt);
  countDistance(speed(), dt);
}

void VehicleController::runFuelStep(float rpm, float stepSeconds) {
  // At 3000 rpm, a rate of 0.5 and a step of 0.02 s this burns 0.3 * 0.5 * 0.02 = 0.003 units, or
  // 0.15 a second.
  float burnt = rpm / 10000.0f * consumptionRate * stepSeconds;
  tankLevel -= burnt;
  fuelConsumed += burnt;
  // Clamping comes before the save, so the stored level stays between empty and full.
  tankLevel = std::clamp(tankLevel, 0.0f, tankCapacity);
  keys::fuel(chosenVehicle(prefs())).set(prefs(), tankLevel);
}

std::string VehicleController::emptyTankDetail() const {
  int car = chosenVehicle(prefs());
  return "saved fuel \"" + keys::fuel(car).name + "\" of vehicle " + std::to_string(car) + " is " +
         formatFloat(tankLevel) + "; a fresh game fills it at start-up, or set it with `snowhaul prefs set " +
         keys::fuel(car).name + " float 100`";
}

Rigidbody* VehicleController::cargoBody() const {
  if (Transform* pool = cargoPool.get())
    if (Rigidbody* b = pool->sceneObject().getComponentInParent<Rigidbody>()) return b;
  return rigidbody();
}

void VehicleController::carryCargo(float factor, bool load) {
  Rigidbody* own = rigidbody();
  Rigidbody* body = cargoBody();
  // Nothing has been changed yet at this point: a zero, negative, infinite or NaN factor leaves
  // the vehicle as it was.
  if (!own || !body || !(factor > 0) || !std::isfinite(factor)) return;
  // Taken once, before the first change of mass. Later calls must not retake it, or a loaded body
  // would pass for the empty one.
  if (!emptyKnown_) {
    emptyKnown_ = true;
    emptyMass_ = body->mass;
    emptyCentre_ = body->centerOfMass();
  }
  float before = body->mass;
  if (body == own) {
    body->mass = load ? before * factor : before / factor;
  } else {
    // A rig's load rides on its trailer: on the tractor it would give the drive axle a grip and
    // the rig a braking that no loaded rig has.
    float weight = (factor - 1) * own->mass;
    // For a tractor of 8000, a factor of 1.5 weighs 4000: a trailer of 3000 goes to 7000, and back
    // to 3000 when unloaded.
    body->mass = std::max(emptyMass_, before + (load ? weight : -weight));
  }
  // Guards the division below; with the mass unchanged, springs and centre stay right too.
  if (!(before > 0) || body->mass == before) return;
  // Load-levelling springs (air suspension): the wheels under the load stand at their ride height.
  float ratio = body->mass / before;
  for (const auto* group : {&frontWheels, &rearWheels, &extraRearWheels, &trailerWheels})
    for (const Ref<WheelCollider>& ref : *group)
      if (WheelCollider* w = ref.get(); w && w->attachedRigidbody() == body) {
        // Loading 3000 to 7000 scales by 7/3 and unloading by 3/7, which brings the springs back.
        // Wheels on another body keep theirs.
        w->spring *= ratio;
        w->damper *= ratio;
      }
  // All the cargo aboard, not just this load, so several loads add up.
  float cargo = std::max(0.0f, body->mass - emptyMass_);
  Vec3 at = emptyCentre_;
  if (Transform* pool = cargoPool.get())
    at = body->transform().inverseTransformPoint(pool->transformPoint(cargoCentre));
  // Mean of the two centres weighted by mass: 3000 empty at height 0 with 4000 of cargo at 1.4
  // gives 5600 / 7000 = 0.8. Without cargo it returns to the empty centre.
  body->setCenterOfMass((emptyCentre_ * emptyMass_ + at * cargo) / (emptyMass_ + cargo));
}

// A step of 0.02 s at 36 km/h adds 0.72, which is 0.2 m at 3.6 units a metre.
void VehicleController::countDistance(float kmh, float stepSeconds) { distanceDriven += kmh * stepSeconds; }

}  // namespace snow
