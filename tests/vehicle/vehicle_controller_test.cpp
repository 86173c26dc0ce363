// What the game keeps on the vehicle: fuel from and to the save, trip counters, steering method;
// and how each catalogue vehicle drives in the test-drive yard, as the game loads it.
#include <gtest/gtest.h>

#include "app/game.h"
#include "bench/yard.h"
#include "core/prefs_store.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

class VehicleControllerTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  /// A vehicle as authored with `mode`, brought to life.
  VehicleController& spawn(SteeringMode mode = SteeringMode::TouchButtons) {
    SceneObject& car = scene().createObject("Truck");
    car.setActive(false);
    car.addComponent<Rigidbody>().useGravity = false;
    car.addComponent<BoxCollider>();
    auto& v = car.addComponent<VehicleController>();
    v.steeringMode = mode;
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
  // A saved method the game does not know leaves the vehicle as authored.
  keys::Steer.set(prefs(), 5);
  EXPECT_EQ(spawn(SteeringMode::SteeringWheel).steeringMode, SteeringMode::SteeringWheel);
}

// --- the catalogue's vehicles in the test-drive yard, as the game loads them ---------------

using bench::Yard;

float slopeAngle() { return std::atan(0.18f); }
/// On the yard's snow slope, `s` m up from its foot (x 30, foot at z 60).
Vec3 onSlope(float s) { return {30, s * std::sin(slopeAngle()) + 0.3f, 60 + s * std::cos(slopeAngle())}; }
Vec3 slopeUp() { return {0, std::sin(slopeAngle()), std::cos(slopeAngle())}; }
float heading(Yard& y) {
  Vec3 f = y.body().rotation() * Vec3::forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

struct Car {
  const char* name;
  int index;
  float t50lo, t50hi;  // s, 0-50 km/h empty (vehicle-classes.md)
  // m, 50-0 km/h on the dry road, empty or loaded: its class's range ±15 %, the pickup's 12-14 m
  // ±0.5 m (wheels that lock stop it in over 15 m)
  float stopLo, stopHi;
  bool truck;  // reverses at walking pace, pulls away like a truck
};
const Car kCars[] = {{"Pickup", 0, 1.5f, 6, 11.5f, 14.5f, false}, {"TractorSemi", 1, 7, 18, 17, 31, true},
                     {"Hauler6x6", 2, 7, 18, 19, 32, true},       {"Ambulance", 3, 3, 8, 12, 18.5f, false},
                     {"Recovery", 4, 7, 18, 15.5f, 25, true},     {"Heavy8x8", 5, 7, 18, 19, 32, true},
                     {"TimberRig", 6, 7, 18, 17, 34.5f, true}};

class CatalogueTest : public ::testing::TestWithParam<Car> {
 protected:
  std::unique_ptr<Yard> open() {
    auto y = bench::openYard(GetParam().index);
    EXPECT_TRUE(y);
    return y;
  }
};

// Pulling away as its class does, and reversing in one slow gear, no faster than its limit.
TEST_P(CatalogueTest, AcceleratesLikeItsClassAndReversesInOneGear) {
  auto y = open();
  y->place({bench::kStripX, 0.2f, 0}, 0);
  y->run(1.5f);
  y->controls = {1, true, 1, 0, 0, false};
  float t = 0;
  while (y->car->speed() < 50 && t < 30) y->run(0.1f), t += 0.1f;
  EXPECT_GE(t, GetParam().t50lo) << "0-50 km/h";
  EXPECT_LE(t, GetParam().t50hi) << "0-50 km/h";

  auto r = open();
  r->place({bench::kStripX, 0.2f, 3000}, 0);
  r->run(1.5f);
  r->controls = {-1, true, 1, 0, 0, false};
  float top = 0;
  for (int i = 0; i < 20; ++i) {
    r->run(1);
    top = std::max(top, r->car->speed());
    ASSERT_EQ(r->car->gear(), 1);
  }
  // The pickup and the ambulance are limited below their gearing's 51 and 39 km/h, as their
  // class sheets say such vans are: at 25 km/h (E).
  EXPECT_LE(top, GetParam().truck ? 15.0f : 26.0f);
  EXPECT_GE(top, 4.0f);
}

// From 50 km/h on the road with full brakes it stops within its class's distance, empty or
// carrying the heaviest cargo of its missions (loaded as the mission runner loads it): the
// brakes press harder with the load. Loaded, it pulls away slower.
TEST_P(CatalogueTest, StopsFrom50LikeItsClassEmptyOrLoaded) {
  float t50[2] = {0, 0};
  const float heaviest = bench::missionLoads(GetParam().index).heaviest;
  for (float load : {1.0f, heaviest}) {
    auto y = open();
    y->place({bench::kStripX, 0.2f, 0}, 0);
    if (load > 1) y->carry(load);
    y->run(1.5f);
    y->controls = {1, true, 1, 0, 0, false};
    float t = 0;
    while (y->car->speed() < 50 && t < 40) y->run(0.02f), t += 0.02f;
    ASSERT_GE(y->car->speed(), 50.0f) << "load " << load;
    t50[load > 1 ? 1 : 0] = t;
    Vec3 from = y->body().position();
    y->controls = {1, true, 0, 1, 0, false};
    for (int i = 0; i < 30 * 50 && y->car->speed() > 0.3f; ++i) y->frame();
    float stop = (y->body().position() - from).length();
    EXPECT_GE(stop, GetParam().stopLo) << "load " << load;
    EXPECT_LE(stop, GetParam().stopHi) << "load " << load;
  }
  EXPECT_GT(t50[1], t50[0] * 1.05f) << "the load slows it";
}

// Parked in the middle of the yard's 18 % snow slope (grip 0.35, twice the pull), across it or
// facing up, on the parking brake or on the foot brake alone: it stays where it stands. On ice it
// cannot, and slides.
TEST_P(CatalogueTest, StaysParkedOnASlopeItsGripCanHold) {
  for (float facing : {90.0f, 0.0f})
    for (bool hand : {true, false}) {
      auto y = open();
      y->placeOnSlope(onSlope(45), slopeAngle() * kRad2Deg, facing);
      y->controls = {0, true, 0, 1, 0, true};
      y->frame();  // the lever pulled, then let go for the foot brake: the parking brake is off
      y->controls = {0, true, 0, hand ? 0.0f : 1.0f, 0, hand};
      y->run(2);
      if (!hand) {
        ASSERT_FALSE(y->car->parkingBrake()) << "the lever let go lets the parking brake off";
      }
      Vec3 held = y->body().position();
      y->run(20);
      EXPECT_LT((y->body().position() - held).length(), 0.1f)
          << (facing == 0 ? "facing up" : "across") << (hand ? ", handbrake" : ", foot brake");
    }
  auto y = open();
  y->scene().findPath("Ground/SnowSlope")->getComponent<BoxCollider>()->friction = 0.1f;
  y->placeOnSlope(onSlope(45), slopeAngle() * kRad2Deg, 90);
  y->controls = {0, true, 0, 1, 0, true};
  y->run(2);
  Vec3 held = y->body().position();
  y->run(3);
  EXPECT_GT((y->body().position() - held).length(), 1.0f) << "on ice across the slope";
}

// Spawned as a player finds it: standing on its wheels, a trailer straight behind, the parking
// brake on and nothing rolling until the first gas, which lets it off.
TEST_P(CatalogueTest, StartsAtRestParkedAndStraight) {
  auto y = open();
  Vec3 spawned = y->body().position();
  for (int i = 0; i < 150; ++i) y->engine->runFrame(0.02f);  // nobody touches anything
  EXPECT_LT(y->car->speed(), 0.1f);
  EXPECT_TRUE(y->car->parkingBrake());
  Vec3 moved = y->body().position() - spawned;
  EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f) << "rolled";
  EXPECT_LT(std::fabs(moved.y), 0.1f) << "dropped onto its springs";
  for (std::size_t i = 1; i < y->bodies.size(); ++i) {
    Vec3 a = y->body().rotation() * Vec3::forward(), b = y->bodies[i]->rotation() * Vec3::forward();
    EXPECT_GT(dot(a, b), std::cos(1 * kDeg2Rad)) << "trailer straight behind";
  }
  y->controls = {1, true, 1, 0, 0, false};
  y->run(1);
  EXPECT_FALSE(y->car->parkingBrake());
  EXPECT_GT(y->car->speed(), 1.0f);
}

// Half-way up the yard's snow slope: the parking brake holds it; all axles pull it away
// uphill; the rear axle alone cannot.
TEST_P(CatalogueTest, HoldsAndStartsOnTheSnowSlopeOnAllAxles) {
  float climbed[2];
  for (bool all : {true, false}) {
    auto y = open();
    y->place(onSlope(45), 0, -slopeAngle() * kRad2Deg);
    y->controls = {0, all, 0, 0, 0, true};
    y->run(2);
    Vec3 held = y->body().position();
    y->run(6);
    if (all) {
      EXPECT_LT((y->body().position() - held).length(), 0.3f) << "the parking brake holds";
    }
    Vec3 from = y->body().position();
    y->controls = {1, all, 1, 0, 0, false};
    y->run(10);
    climbed[all ? 0 : 1] = dot(y->body().position() - from, slopeUp());
  }
  EXPECT_GT(climbed[0], 5.0f) << "all axles";
  EXPECT_LT(climbed[1], 2.0f) << "the rear axle alone";
}

// A 0.4 s full tap of the steering at top speed on the road turns it a little, never round.
TEST_P(CatalogueTest, ASteeringTapAtTopSpeedNeverSpinsIt) {
  auto y = open();
  y->place({bench::kStripX, 0.2f, 0}, 0);
  y->run(1.5f);
  y->controls = {1, true, 1, 0, 0, false};
  float last = -1;
  for (int i = 0; i < 30 && y->car->speed() - last > 0.3f; ++i) {
    last = y->car->speed();
    y->run(5);
  }
  float start = heading(*y), most = 0;
  y->controls.steer = 1;
  y->run(0.4f);
  y->controls.steer = 0;
  for (int i = 0; i < 40; ++i) {
    y->run(0.1f);
    float turned = heading(*y) - start;
    while (turned > 180) turned -= 360;
    while (turned < -180) turned += 360;
    most = std::max(most, std::fabs(turned));
  }
  EXPECT_LT(most, 20.0f) << "at " << y->car->speed() << " km/h";
  EXPECT_GT((y->body().rotation() * Vec3::up()).y, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, CatalogueTest, ::testing::ValuesIn(kCars),
                         [](const auto& info) { return std::string(info.param.name); });

// A trailer hitch turns as far as a real one and no further, driving or reversing on full lock.
TEST(CatalogueTrailerTest, TheTrailerNeverFoldsThroughTheTruck) {
  for (int car : {1, 6}) {
    auto y = bench::openYard(car);
    ASSERT_TRUE(y);
    ASSERT_EQ(y->bodies.size(), 2u);
    float limit = 0;
    for (BallJoint* j : y->scene().findAll<BallJoint>())
      if (j->connectedBody.get() == &y->body()) limit = j->maxAngle;
    ASSERT_GT(limit, 0);
    y->place({bench::kStripX, 0.2f, 0}, 0);
    y->run(1.5f);
    float most = 0;
    for (int dir : {1, -1}) {
      y->controls = {dir, true, 0.5f, 0, 1, false};
      for (int i = 0; i < 25 * 50; ++i) {
        y->frame();
        if (y->car->speed() > 8) y->controls.throttle = 0;
        else y->controls.throttle = 0.5f;
        Vec3 a = y->body().rotation() * Vec3::forward(), b = y->bodies[1]->rotation() * Vec3::forward();
        float angle = std::acos(std::clamp(dot(a, b), -1.0f, 1.0f)) * kRad2Deg;
        most = std::max(most, angle);
      }
    }
    EXPECT_LT(most, limit + 5) << "vehicle " << car;
    EXPECT_GT(most, 20.0f) << "vehicle " << car << " turned its trailer";
  }
}

// The missions' loads are its class's real ones (../shared/vehicle-classes.md): the heaviest
// brings the whole vehicle to its class's loaded mass and its centre of mass to the class's loaded
// height; a rig carries it on its trailer, the tractor keeps its own mass.
TEST(CatalogueLoadTest, TheHeaviestMissionLoadIsItsClasssRealLoad) {
  struct Class {
    int index;
    float massLo, massHi;  // t, the whole vehicle loaded
    float comLo, comHi;    // m above the ground, loaded
  };
  const Class kClasses[] = {
      {0, 3.0f, 3.6f, 0.76f, 0.81f},  // pickup: GVW 3.0-3.6 [3][5]; CoM 0.73 + 0.03-0.08 [8]
      // tractor + semi: 36.4 t US, 40 t EU [27]; van CoM 1.8-2.1, less the springs' give (higher, it
      // rolls on map 3)
      {1, 36.4f, 40.0f, 1.7f, 2.1f},
      {2, 14.2f, 15.8f, 1.4f, 1.6f},   // 6x6: Ural GVW 15.3 [30], FMTV 15.8 [28], KamAZ 14.2-15.6 [35]
      {3, 4.5f, 5.0f, 1.0f, 1.2f},     // ambulance: 5.0 t box body [45]; CoM 0.9-1.1 and roof load
      {4, 8.5f, 12.5f, 1.05f, 1.3f},   // recovery: a towed car of up to 5 t [51], lifted high
      {5, 18.0f, 25.7f, 1.5f, 1.8f},   // 8x8: payload up to HEMTT A4's 11.7 t [38]; CoM 1.5-1.8
      {6, 36.3f, 40.0f, 2.0f, 2.4f}};  // timber: US south 36.3-39.9 t [57]; CoM 2.0-2.4
  for (const Class& c : kClasses) {
    SCOPED_TRACE("vehicle " + std::to_string(c.index));
    auto y = bench::openYard(c.index);
    ASSERT_TRUE(y);
    y->place({bench::kStripX, 0.2f, 0}, 0);
    const float own = y->body().mass;
    const bench::LoadRange loads = bench::missionLoads(c.index);
    EXPECT_GT(loads.lightest, 1.0f);
    y->carry(loads.heaviest);
    y->run(3);
    float mass = 0, moment = 0;
    for (Rigidbody* b : y->bodies) {
      mass += b->mass;
      moment += b->mass * b->worldCenterOfMass().y;
    }
    EXPECT_GE(mass / 1000, c.massLo);
    EXPECT_LE(mass / 1000, c.massHi + 0.05f);  // the multiplier's rounding
    EXPECT_GE(moment / mass, c.comLo);
    EXPECT_LE(moment / mass, c.comHi);
    if (y->bodies.size() > 1) {
      EXPECT_FLOAT_EQ(y->body().mass, own) << "a rig's load rides on its trailer";
    }
    // Unloaded, it is as it was.
    y->car->carryCargo(loads.heaviest, false);
    float after = 0;
    for (Rigidbody* b : y->bodies) after += b->mass;
    EXPECT_NEAR(after / 1000, mass / 1000 - own * (loads.heaviest - 1) / 1000, 1e-3f);
  }
}

// Thrown into a bend too fast, a loaded 6x6 tips over as its class does (real threshold 0.5-0.6
// g); the steering's speed limit keeps the same driver's full lock upright.
TEST(CatalogueRolloverTest, ALoaded6x6ThrownIntoABendTipsUnlessTheSteeringLimitHoldsIt) {
  for (bool limited : {false, true}) {
    auto y = bench::openYard(2);
    ASSERT_TRUE(y);
    y->carry(bench::missionLoads(2).heaviest);
    if (!limited) {
      y->car->steerLateralAccel = 0;
      y->car->highSpeedSteerAngle = y->car->maxSteerAngle;
    }
    y->place({bench::kStripX, 0.2f, 100}, 0);
    y->run(1.5f);
    y->controls = {1, true, 1, 0, 0, false};
    for (int i = 0; i < 60 * 50 && y->car->speed() < 50; ++i) y->frame();
    y->controls.steer = 1;
    float roll = 0;
    for (int i = 0; i < 6 * 50; ++i) {
      y->controls.throttle = y->car->speed() < 50 ? 1.0f : 0.0f;
      y->frame();
      roll = std::max(roll, std::acos(std::clamp((y->body().rotation() * Vec3::up()).y, -1.0f, 1.0f)) * kRad2Deg);
    }
    if (limited) {
      EXPECT_LT(roll, 15.0f) << "with the steering's speed limit";
    } else {
      EXPECT_GT(roll, 60.0f) << "without it";
    }
  }
}

// On full lock at walking pace the 8x8's outer front wheel sweeps its class's 24-28 m circle.
TEST(CatalogueTurningTest, The8x8TurnsItsClasssCircle) {
  auto y = bench::openYard(5);
  ASSERT_TRUE(y);
  y->place({bench::kStripX, 0.2f, 0}, 0);
  y->run(1.5f);
  WheelCollider* outer = y->car->frontWheels.front().get();
  float lo = 1e9f, hi = -1e9f, turned = 0, prev = heading(*y);
  for (int i = 0; i < 120 * 50 && std::fabs(turned) < 450; ++i) {
    float v = y->car->speed();
    y->controls = {1, true, v < 6 ? 0.4f : 0.0f, v > 8 ? 0.3f : 0.0f, -1, false};
    y->frame();
    float h = heading(*y), step = h - prev;
    while (step > 180) step -= 360;
    while (step < -180) step += 360;
    turned += step;
    prev = h;
    if (std::fabs(turned) > 90) {  // past the entry: on the circle
      lo = std::min(lo, outer->state().center.x);
      hi = std::max(hi, outer->state().center.x);
    }
  }
  EXPECT_GE(std::fabs(turned), 450.0f);
  EXPECT_GE(hi - lo, 24.0f);
  EXPECT_LE(hi - lo, 28.0f);
}

// A vehicle that leaves the world is put back where it last stood, and says so; the yard's
// edges are walls.
TEST(CatalogueFallTest, AFallBelowTheWorldPutsItBackAndTheYardHoldsItIn) {
  auto y = bench::openYard(1);
  ASSERT_TRUE(y);
  y->place({0, 0.2f, 100}, 0);
  y->controls = {1, true, 1, 0, 0, false};
  y->run(30);  // flat out towards the yard's north end
  EXPECT_GT(y->body().position().y, -1.0f) << "still in the yard";
  EXPECT_LT(y->body().position().z, 200.0f);
  Vec3 safe = y->body().position();
  // Out over the void, as off an open edge.
  y->controls = {0, true, 0, 0, 0, false};
  for (Rigidbody* b : y->bodies) b->setPosition(b->position() + Vec3{0, 0, 600});
  y->run(8);
  EXPECT_EQ(y->car->recoveries(), 1);
  EXPECT_LT((y->body().position() - safe).length(), 40.0f);
  EXPECT_GT(y->body().position().y, -1.0f);
  EXPECT_EQ(y->engine->log().count("fell below the world"), 1u);
}

// A vehicle that falls again and again (here a floor above the yard, so every step is a fall) is
// reported once, then counted: a line each 10 s at most, and the rest when it goes.
TEST(CatalogueFallTest, FallsAgainAndAgainAreCountedNotLoggedEachTime) {
  auto y = bench::openYard(1);
  ASSERT_TRUE(y);
  y->car->recoverBelow = 100;
  y->run(25);
  const Log& log = y->engine->log();
  EXPECT_EQ(y->car->recoveries(), 1250);
  EXPECT_EQ(log.count("fell below the world"), 3u);
  EXPECT_EQ(log.count("fell below the world 500 more times in the last 10 s ("), 2u);
  y->scene().destroy(y->car->sceneObject());
  y->run(0.02f);
  EXPECT_TRUE(log.contains("fell below the world 249 more times in the last 4.98 s (1250 in all); put back each time"));
  EXPECT_EQ(log.count("fell below the world"), 4u);
}

// A fresh data folder has no fuel saved: trying to drive says why nothing moves.
TEST(CatalogueFuelTest, AnEmptyTankIsSaidWhenADriveIsTried) {
  auto y = bench::openYard(2);
  ASSERT_TRUE(y);
  keys::fuel(2).set(y->engine->prefs(), 0);
  y->car->tankLevel = 0;
  y->run(1);
  EXPECT_EQ(y->engine->log().count("the tank is empty"), 0u);
  y->controls = {1, true, 1, 0, 0, false};
  y->run(2);
  EXPECT_EQ(y->engine->log().count("the tank is empty"), 1u) << "once, not every step";
  EXPECT_EQ(y->engine->log().count("Fuel2"), 1u);
  EXPECT_LT(y->car->speed(), 0.5f);
}

// Parked, it rests and costs nothing; the throttle wakes it.
TEST(CatalogueRestTest, AParkedVehicleSleepsAndWakesOnInput) {
  auto y = bench::openYard(5);
  ASSERT_TRUE(y);
  PhysicsWorld& world = y->scene().physics().world();
  y->controls = {0, true, 0, 1, 0, true};
  y->run(6);
  EXPECT_TRUE(world.isSleeping(y->body().id()));
  y->controls = {1, true, 1, 0, 0, false};
  y->run(1);
  EXPECT_FALSE(world.isSleeping(y->body().id()));
  EXPECT_GT(y->car->speed(), 1.0f);
}

}  // namespace
}  // namespace snow::test
