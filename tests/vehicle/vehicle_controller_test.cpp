// What the game keeps on the vehicle: fuel from and to the save, trip counters, steering method.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

class VehicleControllerTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  VehicleController& spawn() {
    SceneObject& car = scene().createObject("Truck");
    car.setActive(false);
    car.addComponent<Rigidbody>().useGravity = false;
    car.addComponent<BoxCollider>();
    auto& v = car.addComponent<VehicleController>();
    car.setActive(true);
    return v;
  }
  PrefsStore& prefs() { return engine->prefs(); }
};

TEST_F(VehicleControllerTest, TheTankComesFromTheSaveOfTheChosenVehicle) {
  keys::CarId.set(prefs(), 3);
  keys::fuel(3).set(prefs(), 42.5f);
  VehicleController& v = spawn();
  EXPECT_FLOAT_EQ(v.tankLevel, 42.5f);
  EXPECT_FLOAT_EQ(v.tankCapacity, 100);
  EXPECT_FLOAT_EQ(v.consumptionRate, 0.5f);
}

TEST_F(VehicleControllerTest, AVehicleWithoutAFuelKeyStartsEmpty) {
  keys::CarId.set(prefs(), 7);
  EXPECT_FLOAT_EQ(spawn().tankLevel, 0);
}

TEST_F(VehicleControllerTest, AFuelStepBurnsByEngineSpeedAndIsSaved) {
  keys::CarId.set(prefs(), 3);
  keys::fuel(3).set(prefs(), 42.5f);
  VehicleController& v = spawn();
  v.runFuelStep(2000, 0.02f);
  EXPECT_NEAR(v.tankLevel, 42.498f, 1e-5f);
  EXPECT_NEAR(v.fuelConsumed, 0.002f, 1e-7f);
  EXPECT_NEAR(keys::fuel(3).get(prefs()), 42.498f, 1e-5f);
  // An ad's top-up over the capacity is clamped at the next step.
  v.tankLevel = 115;
  v.runFuelStep(0, 0.02f);
  EXPECT_FLOAT_EQ(v.tankLevel, 100);
  EXPECT_FLOAT_EQ(keys::fuel(3).get(prefs()), 100);
}

TEST_F(VehicleControllerTest, FuelStaysWhileConsumptionIsOff) {
  keys::CarId.set(prefs(), 2);
  keys::fuel(2).set(prefs(), 60);
  VehicleController& v = spawn();
  v.direction = 1;
  v.setThrottle(1);
  runSeconds(2);
  EXPECT_FLOAT_EQ(v.tankLevel, 60);
  EXPECT_FLOAT_EQ(keys::fuel(2).get(prefs()), 60);
  EXPECT_FLOAT_EQ(v.fuelConsumed, 0);
  v.fuelConsumption = true;
  runSeconds(1);
  EXPECT_LT(v.tankLevel, 60);
  EXPECT_FLOAT_EQ(keys::fuel(2).get(prefs()), v.tankLevel);
}

TEST_F(VehicleControllerTest, TripCountersAddUpGameTimeAndDistance) {
  VehicleController& v = spawn();
  for (int i = 0; i < 500; ++i) v.countDistance(36, 0.02f);  // 10 s at 36 km/h
  EXPECT_NEAR(v.distanceDriven, 360, 1e-2f);
  float t = v.tripTimer;
  runSeconds(1);
  EXPECT_NEAR(v.tripTimer - t, 1, 1e-3f);
  engine->time().setTimeScale(0);
  runSeconds(1);
  EXPECT_NEAR(v.tripTimer - t, 1, 1e-3f);  // paused
}

TEST_F(VehicleControllerTest, TheSteeringMethodComesFromTheSettings) {
  struct Case {
    int stored;
    SteeringMode mode;
  };
  for (Case c : {Case{0, SteeringMode::TouchButtons}, Case{1, SteeringMode::SteeringWheel}, Case{2, SteeringMode::Tilt},
                 Case{5, SteeringMode::SteeringWheel}}) {
    SteeringMode m = SteeringMode::SteeringWheel;
    bool known = steeringModeFromSetting(c.stored, m);
    EXPECT_EQ(known, c.stored <= 2) << c.stored;
    EXPECT_EQ(m, c.mode) << c.stored;  // an unknown value leaves the mode
  }
  keys::Steer.set(prefs(), 2);
  EXPECT_EQ(spawn().steeringMode, SteeringMode::Tilt);
}

}  // namespace
}  // namespace snow::test
