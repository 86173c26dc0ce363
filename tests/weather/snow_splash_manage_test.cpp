// A vehicle's snow cover: wheels that gather snow with driving, a body that covers with driving
// up to its limit and fully in snowfall, a wheel change that shows clean tyres.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/game.h"
#include "garage/WheelSelector.h"
#include "platform/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/shape_renderer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scene_check.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelAlign.h"
#include "weather/SnowSplashManage.h"

namespace snow::test {
namespace {

constexpr float kDt = 1.0f / 50;
constexpr float kMaxSpeed = 80;  // km/h

class SnowSplashTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  /// A floating truck (no gravity: it goes at whatever speed the test gives it) with a cover
  /// manager driving a body, a trim and a tyre material; clear weather, limit 0.3.
  void SetUp() override {
    EngineFixture::SetUp();
    SceneObject& car = scene().createObject("Truck");
    car.setActive(false);
    body = &car.addComponent<Rigidbody>();
    body->useGravity = false;
    car.addComponent<BoxCollider>();
    vehicle = &car.addComponent<VehicleController>();
    vehicle->maxSpeed = kMaxSpeed;
    vehicle->rearWheels.push_back(&scene().createObject("Wheel", &car).addComponent<WheelCollider>());
    paint.setFloat(material_property::kSnow, 0.7f);  // left over from an earlier scene
    snow = &car.addComponent<SnowSplashManage>();
    snow->_body = &paint;
    snow->_alternates = {&trim};
    snow->_car = vehicle;
    snow->snowingLimit = 0.3f;
    snow->ApplyWheel(tyres);
    car.setActive(true);
  }
  /// Runs `seconds` of game time at `kmh`.
  void drive(double seconds, float kmh) {
    for (long i = 0; i < std::lround(seconds / kDt); ++i) {
      body->setVelocity({0, 0, kmh / 3.6f});
      engine->runFrame(kDt);
    }
  }
  static float shown(const Material& m) { return m.getFloat(material_property::kSnow); }

  Material paint{"Paint"}, trim{"Trim"}, tyres{"Tyres"}, chains{"Chains"};
  Rigidbody* body = nullptr;
  VehicleController* vehicle = nullptr;
  SnowSplashManage* snow = nullptr;
};

TEST_F(SnowSplashTest, StandingStillInClearWeatherStaysCleanAndAwake) {
  drive(10, 0);
  EXPECT_EQ(snow->_wheelCount, 0);
  EXPECT_EQ(snow->_bodyCount, 0);
  for (const Material* m : {&paint, &trim, &tyres}) EXPECT_EQ(shown(*m), 0) << m->name();
  EXPECT_TRUE(snow->enabled());
}

TEST_F(SnowSplashTest, DrivingCoversTheWheelsAndTheBodyUpToItsLimitAndNothingMelts) {
  drive(1.0, kMaxSpeed / 2);
  EXPECT_NEAR(snow->_wheelCount, 0.5f, 0.03f);
  EXPECT_EQ(snow->_bodyCount, 0.3f);  // held at the limit
  EXPECT_EQ(shown(paint), 0.3f);
  EXPECT_EQ(shown(trim), 0.3f);
  EXPECT_NEAR(shown(tyres), 0.5f, 0.03f);
  EXPECT_TRUE(snow->enabled());
  drive(1.05, kMaxSpeed / 2);  // two seconds at half the maximum speed
  EXPECT_EQ(snow->_wheelCount, 1);
  EXPECT_EQ(shown(tyres), 1);
  drive(kDt, 0);
  EXPECT_FALSE(snow->enabled());  // both at their bounds: nothing left to do
  // Parked, faster than the maximum, or reversing: covers only ever grow.
  drive(5, 0);
  drive(1, 2 * kMaxSpeed);
  drive(1, -kMaxSpeed);
  EXPECT_EQ(snow->_bodyCount, 0.3f);
  EXPECT_EQ(snow->_wheelCount, 1);
  EXPECT_EQ(shown(paint), 0.3f);
}

TEST_F(SnowSplashTest, SnowfallCoversAParkedBodyInTwentySecondsAndWaitsForTheWheels) {
  drive(1, 0);
  snow->startSnow();
  EXPECT_TRUE(snow->snowing);
  drive(10, 0);
  EXPECT_NEAR(snow->_bodyCount, 0.5f, 0.002f);
  EXPECT_NEAR(shown(trim), 0.5f, 0.002f);
  drive(10.1, 0);
  EXPECT_EQ(snow->_bodyCount, 1);
  EXPECT_EQ(shown(paint), 1);
  EXPECT_EQ(snow->_wheelCount, 0);
  EXPECT_TRUE(snow->enabled());  // the wheels are still clean
  drive(1.05, kMaxSpeed);
  EXPECT_EQ(snow->_wheelCount, 1);
  drive(kDt, 0);
  EXPECT_FALSE(snow->enabled());
}

TEST_F(SnowSplashTest, SnowAfterClearWeatherGrowsFromTheLimitAndWakesTheComponent) {
  drive(2.1, kMaxSpeed);
  ASSERT_FALSE(snow->enabled());
  snow->startSnow();
  ASSERT_TRUE(snow->enabled());
  drive(kDt, 0);
  EXPECT_NEAR(snow->_bodyCount, 0.3f + kDt / 20, 1e-5f);  // never back to 0
  drive(14, 0);
  EXPECT_EQ(snow->_bodyCount, 1);
  EXPECT_FALSE(snow->enabled());
}

TEST_F(SnowSplashTest, NewWheelsShowCleanAndTakeTheCoverWhenTheComponentNextRuns) {
  drive(2.1, kMaxSpeed);
  ASSERT_FALSE(snow->enabled());
  ASSERT_EQ(shown(tyres), 1);
  snow->ApplyWheel(chains);
  chains.setFloat(material_property::kSnow, 0.9f);
  snow->ApplyWheel(chains);
  EXPECT_EQ(snow->_wheels.get(), &chains);
  EXPECT_EQ(shown(chains), 0);
  EXPECT_EQ(snow->_wheelCount, 1);  // not reset
  drive(3, kMaxSpeed);
  EXPECT_EQ(shown(chains), 0);  // a disabled component leaves them clean
  EXPECT_EQ(shown(tyres), 1);   // the old wheels keep theirs
  snow->startSnow();
  drive(kDt, 0);
  EXPECT_EQ(shown(chains), 1);
}

TEST_F(SnowSplashTest, TheSceneStartsCleanAndLeavesItsMaterialsClean) {
  // The first frame cleans what an earlier scene left; going, the scene cleans what it covered.
  EXPECT_EQ(shown(paint), 0.7f);
  drive(kDt, 0);
  EXPECT_EQ(shown(paint), 0);
  snow->startSnow();
  drive(20.1, kMaxSpeed);
  ASSERT_EQ(shown(paint), 1);
  ASSERT_EQ(shown(tyres), 1);
  engine->scenes().startEmpty("Next");
  EXPECT_EQ(shown(paint), 0);
  EXPECT_EQ(shown(trim), 0);
  EXPECT_EQ(shown(tyres), 0);
}

TEST_F(SnowSplashTest, TheWheelSelectorHandsOverTheChosenTyresOwnMaterial) {
  drive(2.1, kMaxSpeed);  // the present wheels are covered
  SceneObject& model = scene().createObject("Model");
  auto& selector = model.addComponent<WheelSelector>();
  std::vector<ShapeRenderer*> tyreRenderers;
  for (const char* name : {"Road", "Chains"}) {
    SceneObject& tyre = scene().createObject(name, &model);
    SceneObject& rim = scene().createObject("Rim0", &tyre);  // the renderer sits in the shown rim style
    tyreRenderers.push_back(&rim.addComponent<ShapeRenderer>());
    tyreRenderers.back()->sharedMaterial = &tyres;
    selector._Wheels.emplace_back(&tyre);
  }
  selector.SelectWheel(1);
  Material& chosen = tyreRenderers[1]->material();
  EXPECT_EQ(snow->_wheels.get(), &chosen);
  EXPECT_NE(&chosen, &tyres);  // the chosen model's own copy
  EXPECT_EQ(chosen.getFloat(material_property::kSnow), 0);
  EXPECT_FALSE(selector._Wheels[0]->activeSelf());
  // A style that is not there hides every tyre and leaves the cover's wheels alone.
  selector.SelectWheel(5);
  EXPECT_EQ(snow->_wheels.get(), &chosen);
  EXPECT_FALSE(selector._Wheels[1]->activeSelf());
}

TEST(SnowSplashContentTest, AStartingBodyCoverAboveTheClearWeatherLimitIsRefused) {
  const auto [status, report] = checkOneScene("Yard", R"({"objects": [{"name": "Truck", "components": [
      {"type": "SnowSplashManage", "snowingLimit": 0.3, "_bodyCount": 0.5}]}]})");
  EXPECT_EQ(status, 1);
  EXPECT_NE(report.find("garage/scenes/Yard.json: Truck: SnowSplashManage._bodyCount: starting body cover 0.5 is "
                        "above snowingLimit 0.3"),
            std::string::npos)
      << report;
}

// The catalogue in the test-drive yard: each vehicle covers materials of its own, drawn by its
// body and its wheels, and gathers snow on them as it is driven.
TEST(SnowSplashContentTest, EveryVehicleCoversItsOwnMaterialsAndDrivingCoversItsWheels) {
  auto engine = startGame("DriveTest", 0);
  ASSERT_NE(engine, nullptr);
  engine->runFrame(1.0f / 60);

  std::set<const Material*> seen;
  int vehicles = 0;
  for (; SceneObject* v = engine->scene().findPath("Vehicle" + std::to_string(vehicles)); ++vehicles) {
    SCOPED_TRACE(v->name);
    auto* snow = engine->scene().findPath(v->name + "/Body")->getComponent<SnowSplashManage>();
    ASSERT_NE(snow, nullptr);
    ASSERT_NE(snow->_body.get(), nullptr);
    ASSERT_NE(snow->_wheels.get(), nullptr);
    EXPECT_EQ(snow->_car.get(), engine->scene().findPath(v->name + "/Body")->getComponent<VehicleController>());
    std::set<const Material*> mine = {snow->_body.get(), snow->_wheels.get()};
    for (const auto& m : snow->_alternates) mine.insert(m.get());
    for (const Material* m : mine) EXPECT_TRUE(seen.insert(m).second) << m->name() << " is another vehicle's too";
    // Everything the vehicle draws takes the cover, its tyres the wheels'; only rims (of every
    // style, with their hubs and spokes) and the cockpit, inside the cab, stay bare.
    for (ShapeRenderer* r : v->getComponentsInChildren<ShapeRenderer>(true)) {
      if (r->sceneObject().path().find("/Rim") != std::string::npos) continue;
      if (r->sceneObject().path().find("/HighInterior/") != std::string::npos) continue;
      EXPECT_EQ(mine.count(r->sharedMaterial.get()), 1u) << r->sceneObject().path();
      if (r->getComponent<WheelAlign>()) {
        EXPECT_EQ(r->sharedMaterial.get(), snow->_wheels.get()) << r->sceneObject().path();
      }
    }
  }
  EXPECT_EQ(vehicles, 7);

  auto* snow = engine->scene().findPath("Vehicle0/Body")->getComponent<SnowSplashManage>();
  const Material& tyres = *snow->_wheels;
  EXPECT_EQ(tyres.getFloat(material_property::kSnow), 0);
  auto* knob = engine->scene().findFirst<ShiftKnob>();
  knob->moving = true;  // into forward, all axles
  knob->Knob->setLocalPosition({knob->HoriLimit, 60, 0});
  knob->StopMove();
  engine->input().setGamepadAxis("righttrigger", 1);
  for (int i = 0; i < 300; ++i) engine->runFrame(1.0f / 60);
  EXPECT_GT(tyres.getFloat(material_property::kSnow), 0.05f);
  EXPECT_GT(snow->_bodyCount, 0);
  EXPECT_LE(snow->_bodyCount, snow->snowingLimit);
}

}  // namespace
}  // namespace snow::test
