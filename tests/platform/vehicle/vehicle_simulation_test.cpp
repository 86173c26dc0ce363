// The heavy-vehicle simulation driven through the physics: an 8 t truck on its wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/vehicle/vehicle_simulation.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Drives a truck on simulated wheels over a flat slab or a slope and reads the results from the
// simulation, its wheels and its body. A test lays the ground, adds a truck and usually lets it
// settle under braking; it then sets direction, throttle, brake or steering, which stay in force
// until changed, and runs fixed physics steps. Objects are put together while inactive and
// switched on last, so they start with their set-up in place. speed() is in km/h, while the body's
// velocity and forwardSpeed() are in m/s.
constexpr float kStep = 0.02f;                // one physics step per frame
constexpr float kRoad = 0.8f, kSnow = 0.35f;  // dry asphalt, packed snow

// Handles to one truck's parts; the scene keeps the objects, so copying a Truck makes no second
// vehicle. The wheel order is relied on by index: i / 2 is the axle, and i < 2 means front.
struct Truck {
  SceneObject* object = nullptr;
  Rigidbody* body = nullptr;
  VehicleSimulation* sim = nullptr;
  /// Front left, front right, rear left, rear right, then the extra axles' left and right.
  std::vector<WheelCollider*> wheels;

  Vec3 position() const { return body->position(); }
  /// m travelled along the truck's own heading since `from`.
  float along(Vec3 from) const { return dot(position() - from, object->transform().forward()); }
};

class VehicleTest : public EngineFixture {
 protected:
  /// A flat static slab whose top is at y = 0.
  void addGround(float friction) {
    SceneObject& g = scene().createObject("Ground");
    // Kept inactive while its shape and friction are set, so the physics gets the finished
    // collider when it is switched on.
    g.setActive(false);
    // The box is 1 thick and centred at -0.5, which puts its top at 0.
    g.transform().setPosition({0, -0.5f, 0});
    auto& box = g.addComponent<BoxCollider>();
    box.size = {8000, 1, 8000};
    box.friction = friction;
    g.setActive(true);
  }

  /// A plane rising along +Z at `grade` (rise over run) through the origin.
  Quat addSlope(float grade, float friction) {
    // Turning about the right axis by a negative angle lifts the +Z side. A grade of 0.18 is
    // atan(0.18), about 10.2 degrees.
    Quat tilt = Quat::angleAxis(-std::atan(grade) * kRad2Deg, Vec3::right());
    SceneObject& g = scene().createObject("Slope");
    g.setActive(false);
    g.transform().setRotation(tilt);
    // The offset of half the thickness is tilted too, so the top face, not the middle, passes
    // through the origin.
    g.transform().setPosition(tilt * Vec3{0, -0.5f, 0});
    auto& box = g.addComponent<BoxCollider>();
    box.size = {200, 1, 2000};
    box.friction = friction;
    g.setActive(true);
    return tilt;
  }

  /// 8 t, 2.5 m by 8 m, axles 6 m apart; extra axles behind the rear one.
  /// `prepare` sets up the simulation before it is created.
  Truck addTruck(int extraAxles = 0, Vec3 at = {0, 1.0f, 0}, Quat rotation = {},
                 const std::function<void(VehicleSimulation&)>& prepare = {}) {
    Truck t;
    t.object = &scene().createObject("Truck");
    // Nothing below may start before the wheels, the mass and the prepare step are in; the object
    // is switched on as the last act.
    t.object->setActive(false);
    t.object->transform().setPosition(at);
    t.object->transform().setRotation(rotation);
    t.body = &t.object->addComponent<Rigidbody>();
    t.body->mass = 8000;
    t.body->automaticCenterOfMass = false;
    t.body->centerOfMassField = {0, -0.2f, 0};
    t.object->addComponent<BoxCollider>().size = {2.5f, 1, 8};
    t.sim = &t.object->addComponent<VehicleSimulation>();
    // Adds each wheel to t.wheels as it is made. The calls sit in braced lists, which C++
    // evaluates from left to right, so the order is front left, front right, rear left, rear
    // right.
    auto wheel = [&](const char* name, Vec3 p) {
      SceneObject& w = scene().createObject(name, t.object);
      w.transform().setLocalPosition(p);
      t.wheels.push_back(&w.addComponent<WheelCollider>());
      return t.wheels.back();
    };
    t.sim->frontWheels = {wheel("FL", {-1.1f, -0.3f, 3}), wheel("FR", {1.1f, -0.3f, 3})};
    // Extra axles push the rear one forward to make room. With two of them the axles stand at 3,
    // -1.8, -3.1 and -4.4.
    float rearZ = extraAxles == 0 ? -3.0f : -1.8f;
    t.sim->rearWheels = {wheel("RL", {-1.1f, -0.3f, rearZ}), wheel("RR", {1.1f, -0.3f, rearZ})};
    for (int i = 0; i < extraAxles; ++i) {
      float z = rearZ - 1.3f * static_cast<float>(i + 1);
      t.sim->extraRearWheels.push_back(wheel("EL", {-1.1f, -0.3f, z}));
      t.sim->extraRearWheels.push_back(wheel("ER", {1.1f, -0.3f, z}));
    }
    // For settings that are needed at the start, such as the follow camera; after the next line it
    // would be too late.
    if (prepare) prepare(*t.sim);
    t.object->setActive(true);
    return t;
  }

  AudioSource& addSound(const char* name, bool loop) {
    SceneObject& o = scene().createObject(name);
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    // Silent until the simulation starts it, so isPlaying() and playCount() show its doing alone.
    s.playOnAwake = false;
    s.loop = loop;
    AudioClip& clip = engine->assets().add<AudioClip>(name);
    clip.length = 0.3f;
    s.clip = &clip;
    o.setActive(true);
    return s;
  }

  /// Lets the truck settle on its springs with the brakes on.
  void settle(Truck& t, float seconds = 1.5f) {
    // The pedal is let go at the end, but with a brake delay the pressure lasts a little longer.
    t.sim->setBrake(1);
    runSeconds(seconds, kStep);
    t.sim->setBrake(0);
  }

  void run(float seconds) { runSeconds(seconds, kStep); }

  // Counts log lines by this phrase, so it must match the wording the simulation logs.
  std::size_t nonFiniteLines() const { return engine->log().count("is not a number"); }
};

// --- forward, neutral, reverse -------------------------------------------------------

TEST_F(VehicleTest, FullThrottlePullsAwaySlowlyAndSettlesBelowTheMaximumSpeed) {
  addGround(kRoad);
  Truck t = addTruck();
  settle(t);
  Vec3 start = t.position();
  t.sim->direction = 1;
  t.sim->setThrottle(1);
  run(4);
  // Heavy: a few km/h a second, not a car's launch.
  EXPECT_GT(t.sim->speed(), 10.0f);
  EXPECT_LT(t.sim->speed(), 35.0f);
  float peak = 0;
  // Long enough to reach the top gear and level off; with the 4 s already run, pass i ends at i +
  // 5 s.
  for (int i = 0; i < 80; ++i) {
    run(1);
    peak = std::max(peak, t.sim->speed());
    ASSERT_LT(t.sim->speed(), t.sim->maxSpeed) << "after " << i + 5 << " s";
  }
  EXPECT_GT(t.sim->speed(), 0.85f * t.sim->maxSpeed);
  EXPECT_NEAR(t.sim->speed(), peak, 1.0f);  // it has levelled off
  // Gears count from 1, so the top gear equals the number of ratios.
  EXPECT_EQ(t.sim->gear(), static_cast<int>(t.sim->gearRatios.size()));
  // The body moves in m/s: 20 m/s is shown as 20 * 3.6 = 72 km/h.
  EXPECT_NEAR(t.sim->speed(), t.body->velocity().length() * 3.6f, 0.5f);
  EXPECT_GT(t.sim->forwardSpeed(), 0);
  EXPECT_GT(t.along(start), 800.0f);
  EXPECT_LT(std::fabs(t.position().x - start.x), 3.0f);  // straight on
  EXPECT_GT(t.sim->engineRpm(), t.sim->idleRpm);
  EXPECT_LE(t.sim->engineRpm(), t.sim->maxEngineRpm);
}

TEST_F(VehicleTest, NeutralRevsTheEngineButSendsNoTorqueToTheWheels) {
  addGround(kRoad);
  Truck t = addTruck();
  // Nose-heavy, so the body sits pitched on its springs: it must still not creep off.
  t.body->centerOfMassField = {0, -0.2f, 0.4f};
  settle(t);
  Vec3 start = t.position();
  t.sim->direction = 0;
  t.sim->setThrottle(1);
  run(8);
  for (WheelCollider* w : t.wheels) EXPECT_EQ(w->motorTorque(), 0.0f);
  EXPECT_LT((t.position() - start).length(), 0.05f);
  EXPECT_LT(t.sim->speed(), 0.2f);
  // Neutral does not cut the pedal: full throttle still revs the engine, it just moves nothing.
  EXPECT_FLOAT_EQ(t.sim->throttleInput(), 1.0f);
  EXPECT_GT(t.sim->engineRpm(), 0.9f * t.sim->maxEngineRpm);
}

struct GearRun {
  const char* name;
  int direction;
};

class GearboxTest : public VehicleTest, public ::testing::WithParamInterface<GearRun> {};

// Going forward, up-shifts come with speed and braking to a stop shifts down; reversing is one
// gear, so the engine's governor sets a truck's walking-pace reverse. Every shift sounds once.
TEST_P(GearboxTest, ShiftsUpWithSpeedAndDownOnlyGoingForward) {
  const int dir = GetParam().direction;
  addGround(kRoad);
  Truck t = addTruck();
  AudioSource& gearSound = addSound("Gear", false);
  AudioSource& reverseSound = addSound("Beeper", true);
  t.sim->gearSound = &gearSound;
  t.sim->reverseSound = &reverseSound;
  settle(t);
  Vec3 start = t.position();
  t.sim->direction = dir;
  t.sim->setThrottle(1);
  // last follows the current gear through both halves of the test, so shifts counts up-shifts and
  // down-shifts together for the sound check at the end.
  int shifts = 0, last = t.sim->gear();
  float lastShiftSpeed = 0;
  // 40 s, one step at a time, so no shift can slip between two looks at the gear.
  for (int i = 0; i < 40 * 50; ++i) {
    runFrames(1, kStep);
    int g = t.sim->gear();
    if (g == last) continue;
    ASSERT_GT(dir, 0) << "no shifting in reverse";
    ASSERT_GT(g, last) << "upwards while accelerating";
    // Each up-shift has to come at a higher speed than the one before, which rules out hunting
    // between two gears.
    EXPECT_GT(t.sim->speed(), lastShiftSpeed);
    lastShiftSpeed = t.sim->speed();
    last = g;
    ++shifts;
  }
  float wheelRadius = t.wheels[0]->radius;
  // Engine speed over the whole ratio gives wheel turns a minute; times 2 pi / 60 and the radius,
  // that is m/s. For example, 2600 rpm through a ratio of 52 is 50 turns, or 5.24 rad/s, and with
  // a 0.5 m wheel 2.6 m/s.
  float reverseTop = t.sim->maxEngineRpm / (t.sim->reverseRatio * t.sim->finalDrive) * 2 * kPi / 60 * wheelRadius;
  if (dir > 0) {
    EXPECT_GE(shifts, 2);
    EXPECT_GT(t.along(start), 100.0f);
    EXPECT_GT(t.sim->forwardSpeed(), 5.0f);
  } else {
    EXPECT_EQ(t.sim->gear(), 1);
    EXPECT_LT(-t.sim->forwardSpeed(), reverseTop * 1.1f);  // the fuel cut runs a little past the maximum
    EXPECT_GT(-t.sim->forwardSpeed(), reverseTop * 0.7f);
  }
  EXPECT_EQ(reverseSound.isPlaying(), dir < 0);

  int top = t.sim->gear();
  t.sim->setThrottle(0);
  t.sim->setBrake(1);
  for (int i = 0; i < 15 * 50; ++i) {
    runFrames(1, kStep);
    if (dir < 0) {
      ASSERT_EQ(t.sim->gear(), top) << "no down-shift while reversing";
    }
    if (t.sim->gear() != last) {
      ++shifts;
      last = t.sim->gear();
    }
  }
  EXPECT_LT(t.sim->speed(), 0.5f);
  if (dir > 0) {
    EXPECT_EQ(t.sim->gear(), 1);
  }
  // One sound for each change in either direction; in reverse both counts are 0.
  EXPECT_EQ(gearSound.playCount(), shifts);
  EXPECT_FALSE(reverseSound.isPlaying());  // standing still
}

INSTANTIATE_TEST_SUITE_P(Directions, GearboxTest, ::testing::Values(GearRun{"Forward", 1}, GearRun{"Reverse", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- which wheels pull ---------------------------------------------------------------

struct DriveCase {
  const char* name;
  DriveType drive;
  bool extraAxlesDriven;
  // Limits the driven extra axles to the first pair; when the extra axles are not driven it
  // changes nothing, as the AllWheel case shows.
  bool onlyRear;
  float frontShare;
  /// Which axles are driven (front pair, rear pair, first extra pair, second extra pair) and the
  /// share of the torque the front group gets (the rest goes to the rear); 0 or 1 unless biased.
  std::vector<float> shares;
};

class DriveSplitTest : public VehicleTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveSplitTest, TorqueGoesToTheDrivenAxlesOnly) {
  const DriveCase& c = GetParam();
  addGround(kRoad);
  Truck t = addTruck(2);
  t.sim->driveType = c.drive;
  t.sim->extraAxlesDriven = c.extraAxlesDriven;
  t.sim->onlyRear = c.onlyRear;
  t.sim->frontBias = 0.3f;
  settle(t);
  t.sim->direction = 1;
  t.sim->setThrottle(1);
  t.sim->setBrake(1);  // held: only where the torque goes matters here
  run(0.5f);
  float total = 0;
  for (WheelCollider* w : t.wheels) total += w->motorTorque();
  ASSERT_GT(total, 1000.0f);
  ASSERT_EQ(t.wheels.size(), 8u);
  // Inside a group the driven axles share the torque as they share the load (the coupling
  // between them sends it where the grip is); inside an axle both sides get the same.
  float groupLoad[2] = {0, 0}, groupTorque[2] = {0, 0};
  // Index i / 2 is the axle in shares; slot 0 collects the front pair, slot 1 everything behind
  // it. Undriven axles are left out, as their load must not count.
  for (std::size_t i = 0; i < t.wheels.size(); ++i)
    if (c.shares[i / 2] > 0) {
      groupLoad[i < 2 ? 0 : 1] += t.wheels[i]->state().suspensionForce;
      groupTorque[i < 2 ? 0 : 1] += t.wheels[i]->motorTorque();
    }
  for (std::size_t i = 0; i < t.wheels.size(); i += 2) {
    std::string name = t.wheels[i]->sceneObject().name;
    EXPECT_NEAR(t.wheels[i]->motorTorque(), t.wheels[i + 1]->motorTorque(), 1e-3f * total) << name;
    if (c.shares[i / 2] == 0) {
      EXPECT_EQ(t.wheels[i]->motorTorque(), 0.0f) << name;
      continue;
    }
    int g = i < 2 ? 0 : 1;
    float load = t.wheels[i]->state().suspensionForce + t.wheels[i + 1]->state().suspensionForce;
    float torque = t.wheels[i]->motorTorque() + t.wheels[i + 1]->motorTorque();
    // An axle carrying 30 kN of its group's 60 kN should get half of the group's torque.
    EXPECT_NEAR(torque / groupTorque[g], load / groupLoad[g], 0.03f) << name;
  }
  // A frontBias of 0.3 should send 30% of the total to the front pair, however many axles share
  // the rest.
  if (c.drive == DriveType::Biased) {
    EXPECT_NEAR(groupTorque[0] / total, c.frontShare, 0.02f);
  }

  // The reverse direction turns every driven wheel the other way.
  t.sim->direction = -1;
  run(0.1f);
  for (std::size_t i = 0; i < t.wheels.size(); ++i) {
    if (c.shares[i / 2] > 0) EXPECT_LT(t.wheels[i]->motorTorque(), 0.0f);
    else EXPECT_EQ(t.wheels[i]->motorTorque(), 0.0f);
  }
}

// In the Front case the extra axles are switched on but stay without torque, since they belong to
// the rear group.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DriveSplitTest,
    ::testing::Values(DriveCase{"Rear", DriveType::Rear, false, false, 0, {0, 1, 0, 0}},
                      DriveCase{"RearAllAxles", DriveType::Rear, true, false, 0, {0, 1, 1, 1}},
                      DriveCase{"RearOnlyRear", DriveType::Rear, true, true, 0, {0, 1, 1, 0}},
                      DriveCase{"Front", DriveType::Front, true, false, 1, {1, 0, 0, 0}},
                      DriveCase{"AllWheel", DriveType::AllWheel, false, true, 0, {1, 1, 0, 0}},
                      DriveCase{"AllWheelOnlyRear", DriveType::AllWheel, true, true, 0, {1, 1, 1, 0}},
                      DriveCase{"Biased", DriveType::Biased, false, false, 0.3f, {1, 1, 0, 0}},
                      DriveCase{"BiasedAllAxles", DriveType::Biased, true, false, 0.3f, {1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- snow, slopes ----------------------------------------------------------------------

TEST_F(VehicleTest, AllWheelDriveClimbsASnowySlopeThatDefeatsRearWheelDrive) {
  // Each axle bears about half the weight. If grip follows the slab's friction, one driven axle
  // can push with about 0.35 * 0.5 = 0.175 of the weight, hardly the 0.18 or so the slope pulls
  // back with; two can push with about twice that.
  const float grade = 0.18f;
  Quat tilt = addSlope(grade, kSnow);
  Vec3 up = tilt * Vec3::up();
  auto climb = [&](DriveType drive, float x) {
    // Lifted along the slope's normal and tilted with it, so all wheels meet the surface together.
    Truck t = addTruck(0, Vec3{x, 0, 0} + up * 1.0f, tilt);
    t.sim->driveType = drive;
    return t;
  };
  // 40 m apart on the same slab, so both trucks climb in the same run without touching.
  Truck awd = climb(DriveType::AllWheel, -20);
  Truck rwd = climb(DriveType::Rear, 20);
  for (Truck* t : {&awd, &rwd}) t->sim->setBrake(1);
  run(2);
  Vec3 awdStart = awd.position(), rwdStart = rwd.position();
  for (Truck* t : {&awd, &rwd}) {
    t->sim->setBrake(0);
    t->sim->direction = 1;
    t->sim->setThrottle(1);
  }
  run(20);
  float awdClimb = awd.along(awdStart), rwdClimb = rwd.along(rwdStart);
  EXPECT_GT(awdClimb, 60.0f);
  EXPECT_LE(awd.sim->gear(), 3) << "a slope like this is climbed in a low gear";
  EXPECT_LT(rwdClimb, 0.25f * awdClimb);
  EXPECT_GT(awd.sim->forwardSpeed(), 1.0f);
  EXPECT_LT(rwd.sim->forwardSpeed(), 0.5f * awd.sim->forwardSpeed());
}

TEST_F(VehicleTest, SnowGivesLessGripThanTheRoad) {
  // Same truck, same torque, two surfaces: braking from speed takes longer on snow.
  std::vector<float> distances;
  for (float friction : {kRoad, kSnow}) {
    // A fresh engine for each surface; otherwise the second slab would lie in the same place as
    // the first.
    restartEngine();
    addGround(friction);
    Truck t = addTruck();
    t.sim->driveType = DriveType::AllWheel;
    settle(t);
    t.sim->direction = 1;
    t.sim->setThrottle(1);
    while (t.sim->speed() < 30.0f) run(0.1f);
    t.sim->setThrottle(0);
    t.sim->setBrake(1);
    // Taken as the pedal goes down, so any brake delay counts in both distances.
    Vec3 from = t.position();
    run(10);
    // Unless the truck has stopped, the distance is not yet its braking distance.
    ASSERT_LT(t.sim->speed(), 0.5f);
    distances.push_back(t.along(from));
  }
  EXPECT_GT(distances[1], 1.5f * distances[0]);
}

// Air brakes bite a fixed time after the pedal and let go the same time after it; without a
// delay (hydraulic brakes) they act in the same step; a vehicle nobody drives is held at once.
TEST_F(VehicleTest, BrakesFollowThePedalAfterTheirDelay) {
  addGround(kRoad);
  for (float delay : {0.0f, 0.45f}) {
    // The first truck stays in the scene, so the second is put 0.45 * 100 = 45 m to the side.
    Truck t = addTruck(0, {delay * 100, 1.0f, 0}, {}, [&](VehicleSimulation& v) { v.brakeDelay = delay; });
    settle(t, 1);
    run(1);  // the release has gone through
    ASSERT_EQ(t.sim->brakePressure(), 0.0f) << delay;
    // 0.45 / 0.02 is 22.5, which lround takes up to 23, so the pressure should change in step 24.
    // Without a delay it changes in step 1.
    int lag = static_cast<int>(std::lround(delay / kStep));
    // Returns the number of steps until the pressure is exactly the one asked for, or -1 after 100
    // steps (2 s), so a brake that never acts fails the test instead of hanging it.
    auto stepsUntil = [&](float pressure) {
      for (int i = 1; i <= 100; ++i) {
        run(kStep);
        if (t.sim->brakePressure() == pressure) return i;
      }
      return -1;
    };
    t.sim->setBrake(1);
    EXPECT_EQ(stepsUntil(1), lag + 1) << "on, delay " << delay;
    float pedalTorque = t.sim->brakeTorque * 0.5f;  // well above rolling resistance, below the full share
    for (WheelCollider* w : t.wheels) EXPECT_GT(w->brakeTorque(), pedalTorque) << delay;
    t.sim->setBrake(0);
    EXPECT_EQ(stepsUntil(0), lag + 1) << "off, delay " << delay;
    for (WheelCollider* w : t.wheels) EXPECT_LT(w->brakeTorque(), pedalTorque) << delay;
    t.sim->canControl = false;
    run(kStep);
    EXPECT_EQ(t.sim->brakePressure(), 1.0f) << "held without a driver, delay " << delay;
  }
}

// The brake sound is the brakes' own: it starts and stops with the pressure, not the pedal.
TEST_F(VehicleTest, TheBrakeSoundFollowsThePressure) {
  addGround(kRoad);
  for (float delay : {0.0f, 0.45f}) {
    Truck t = addTruck(0, {delay * 100, 1.0f, 0}, {}, [&](VehicleSimulation& v) { v.brakeDelay = delay; });
    AudioSource& brakes = addSound("Brakes", true);
    t.sim->brakeSound = &brakes;
    settle(t, 1);
    t.sim->direction = 1;
    t.sim->setThrottle(1);
    while (t.sim->speed() < 30.0f) run(0.1f);
    t.sim->setThrottle(0);
    run(kStep);
    ASSERT_FALSE(brakes.isPlaying()) << delay;
    t.sim->setBrake(1);
    // 40 steps are 0.8 s, longer than the 0.45 s delay, so each loop sees the change happen.
    for (int i = 0; i < 40; ++i) {
      run(kStep);
      EXPECT_EQ(brakes.isPlaying(), t.sim->brakePressure() > 0) << "on, delay " << delay << ", step " << i;
    }
    EXPECT_TRUE(brakes.isPlaying()) << delay;
    t.sim->setBrake(0);
    for (int i = 0; i < 40; ++i) {
      run(kStep);
      EXPECT_EQ(brakes.isPlaying(), t.sim->brakePressure() > 0) << "off, delay " << delay << ", step " << i;
    }
    EXPECT_FALSE(brakes.isPlaying()) << delay;
  }
}

// --- what cuts the throttle -----------------------------------------------------------

struct CutCase {
  const char* name;
  // Zero and below both count as empty.
  float tankLevel;
  bool canControl;
  bool engineRuns;
};

class ThrottleCutTest : public VehicleTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ThrottleCutTest, NoThrottleReachesTheWheels) {
  const CutCase& c = GetParam();
  addGround(kRoad);
  Truck t = addTruck();
  AudioSource& engineSound = addSound("Engine", true);
  t.sim->engineSound = &engineSound;
  settle(t);
  Vec3 start = t.position();
  // Changed after settling, so with an empty tank a running engine has to stop, not merely fail to
  // start.
  t.sim->tankLevel = c.tankLevel;
  t.sim->canControl = c.canControl;
  t.sim->direction = 1;
  t.sim->setThrottle(1);
  run(3);
  EXPECT_EQ(t.sim->throttleInput(), 0.0f);
  EXPECT_EQ(t.sim->engineRunning(), c.engineRuns);
  // At most 0 rather than exactly 0: a backward drag is accepted, but no torque may push the truck
  // on.
  for (WheelCollider* w : t.wheels) EXPECT_LE(w->motorTorque(), 0.0f);
  EXPECT_LT((t.position() - start).length(), 0.05f);
  EXPECT_EQ(engineSound.isPlaying(), c.engineRuns);
  if (c.engineRuns) {
    EXPECT_NEAR(t.sim->engineRpm(), t.sim->idleRpm, 1.0f);
  } else {
    EXPECT_EQ(t.sim->engineRpm(), 0.0f);
  }
  // Without a driver the brake goes on by itself, though nobody pressed it.
  if (!c.canControl) {
    EXPECT_EQ(t.sim->brakeInput(), 1.0f);
    for (WheelCollider* w : t.wheels) EXPECT_GT(w->brakeTorque(), 0.0f);
  }

  // Given back fuel and control, it drives off.
  t.sim->tankLevel = 50;
  t.sim->canControl = true;
  // The throttle is not set again: the 1 given earlier still holds and takes effect once the
  // causes are gone.
  run(3);
  EXPECT_TRUE(t.sim->engineRunning());
  EXPECT_FLOAT_EQ(t.sim->throttleInput(), 1.0f);
  EXPECT_GT(t.along(start), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrottleCutTest,
                         ::testing::Values(CutCase{"EmptyTank", 0, true, false},
                                           CutCase{"OverdrawnTank", -3, true, false},
                                           CutCase{"NoControl", 100, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- steering ---------------------------------------------------------------------------

TEST_F(VehicleTest, SteeringLimitNarrowsWithSpeed) {
  addGround(kRoad);
  Truck t = addTruck();
  settle(t);
  t.sim->setSteering(1);
  // Gives the wheels time to turn all the way; at a standstill the limit is the full angle.
  run(1.5f);
  EXPECT_NEAR(t.sim->steeringLimit(), t.sim->maxSteerAngle, 1e-3f);
  EXPECT_NEAR(t.sim->frontSteerAngle(), t.sim->maxSteerAngle, 1e-3f);
  EXPECT_NEAR(t.wheels[0]->steerAngle(), t.sim->maxSteerAngle, 1e-3f);
  EXPECT_EQ(t.wheels[2]->steerAngle(), 0.0f);

  t.sim->setSteering(0);
  t.sim->direction = 1;
  t.sim->setThrottle(1);
  float lastLimit = t.sim->maxSteerAngle, lastSpeed = 0;
  for (int i = 0; i < 40; ++i) {
    run(1);
    float v = t.sim->speed(), limit = t.sim->steeringLimit();
    ASSERT_GT(v, lastSpeed - 1.0f);
    // Compared only after a gain of more than 1 km/h, as the limit may hardly move when the speed
    // does not.
    if (v > lastSpeed + 1.0f) {
      EXPECT_LT(limit, lastLimit);
    }
    // The narrowing line, or at speed what turns the truck at the set lateral acceleration.
    float line = t.sim->maxSteerAngle + (t.sim->highSpeedSteerAngle - t.sim->maxSteerAngle) * v / t.sim->maxSpeed;
    float ms = v / 3.6f;
    // For a 6 m wheelbase this is the angle whose turn needs just the set sideways acceleration:
    // at 20 m/s and 2 m/s2, atan(6 * 2 / 400) is about 1.7 degrees. It shrinks roughly with the
    // square of the speed.
    float grip = std::atan(6.0f * t.sim->steerLateralAccel / (ms * ms)) * kRad2Deg;
    // The smaller of the two rules wins, but the grip angle never counts as less than 1 degree.
    EXPECT_NEAR(limit, std::min(line, std::max(grip, 1.0f)), 0.5f) << v << " km/h";
    lastLimit = limit;
    lastSpeed = v;
  }
  ASSERT_GT(lastSpeed, 60.0f);
  // Full lock at speed is only the narrow limit, and the truck turns right.
  Vec3 heading = t.object->transform().forward();
  t.sim->setSteering(1);
  run(1);
  EXPECT_LE(t.sim->frontSteerAngle(), t.sim->steeringLimit() + 1e-3f);
  EXPECT_LT(t.sim->frontSteerAngle(), 0.5f * t.sim->maxSteerAngle);
  // From +Z towards +X the cross product points up, so a positive y is a turn to the right.
  EXPECT_GT(cross(heading, t.object->transform().forward()).y, 0.0f);
}

// --- bad set-up values ----------------------------------------------------------------

struct BadValueCase {
  const char* name;
  float maxSpeed;
  float maxEngineRpm;
};

class NonFiniteTest : public VehicleTest, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(NonFiniteTest, AValueThatIsNotANumberIsGuardedAndLoggedOnce) {
  const BadValueCase& c = GetParam();
  addGround(kRoad);
  Truck t = addTruck();
  AudioSource& engineSound = addSound("Engine", true);
  t.sim->engineSound = &engineSound;
  settle(t);
  t.sim->maxSpeed = c.maxSpeed;
  t.sim->maxEngineRpm = c.maxEngineRpm;
  t.sim->direction = 1;
  t.sim->setThrottle(1);
  t.sim->setSteering(0.5f);
  run(3);
  // Three seconds are 150 steps with the bad value in place throughout, yet only one line is
  // logged.
  EXPECT_EQ(nonFiniteLines(), 1u);
  for (float v :
       {t.sim->speed(), t.sim->engineRpm(), t.sim->steeringLimit(), t.sim->frontSteerAngle(), engineSound.pitch})
    EXPECT_TRUE(std::isfinite(v));
  for (WheelCollider* w : t.wheels) {
    EXPECT_TRUE(std::isfinite(w->motorTorque()));
    EXPECT_TRUE(std::isfinite(w->steerAngle()));
  }
  EXPECT_TRUE(t.position().isFinite());
  // Nothing that is not a number reached the physics world.
  EXPECT_TRUE(t.body->physicsScene().world().warnings().empty());
  run(3);
  EXPECT_EQ(nonFiniteLines(), 1u);
}

// Zero is a number itself, but dividing by it does not give a finite one: 0 / 0 is NaN and
// anything else over 0 is infinite.
INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteTest,
                         ::testing::Values(BadValueCase{"ZeroMaxSpeed", 0, 2600},
                                           BadValueCase{"MaxSpeedNotANumber", std::nanf(""), 2600},
                                           BadValueCase{"ZeroMaxEngineRpm", 90, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- registration -------------------------------------------------------------------------

// Content and scripts reach these classes only by the names they are registered under.
TEST_F(VehicleTest, ContentAndScriptsReachTheClassesByName) {
  struct Expect {
    const char* type;
    std::vector<const char*> fields, values, operations;
  };
  for (const Expect& e : std::vector<Expect>{
           {"VehicleSimulation",
            {"frontWheels", "extraRearWheels", "gearRatios", "driveType", "maxSpeed", "minCollisionForce",
             "engineSound", "followCamera", "tankLevel", "direction", "onlyRear", "steeringMode", "canControl"},
            {"speed", "engineRpm", "throttleInput", "steeringLimit", "gear", "engineRunning"},
            {}},
           {"AudioSource", {"clip", "volume", "pitch", "loop", "playOnAwake"}, {"isPlaying", "playCount", "time"}, {}},
           {"Camera", {"fieldOfView", "nearClip", "farClip"}, {}, {}},
           {"FollowCamera", {"target", "distance", "height", "damping"}, {}, {}},
           {"TouchDrivingControls",
            {"vehicle", "buttonsPanel", "wheelPanel", "tiltPanel"},
            {},
            {"GasDown", "GasUp", "BrakeDown", "BrakeUp", "LeftDown", "LeftUp", "RightDown", "RightUp", "HandbrakeDown",
             "HandbrakeUp"}},
           {"SteeringWheelControl", {"maxAngle"}, {"steering"}, {}}}) {
    const ComponentType* t = engine->registry().find(e.type);
    ASSERT_NE(t, nullptr) << e.type;
    for (const char* f : e.fields) EXPECT_NE(t->field(f), nullptr) << e.type << "." << f;
    for (const char* v : e.values) EXPECT_NE(t->value(v), nullptr) << e.type << "." << v;
    for (const char* o : e.operations) EXPECT_NE(t->operation(o), nullptr) << e.type << "." << o;
  }
  EXPECT_EQ(engine->registry().find("VehicleSimulation")->field("driveType")->enumNames,
            (std::vector<std::string>{"Front", "Rear", "AllWheel", "Biased"}));
}

// --- collisions, camera, sound -------------------------------------------------------------

TEST_F(VehicleTest, OnlyCollisionsAtOrAboveTheMinimumReachTheGame) {
  addGround(kRoad);
  Truck t = addTruck();
  t.sim->minCollisionForce = 2.0f;
  std::vector<float> heard;
  t.sim->onHardCollision = [&](const Collision& c) { heard.push_back(c.relativeSpeed); };
  // 2.0 sits on the limit and is let through, 1.99 is not. Ordering comparisons with NaN are
  // false, so a filter of the form speed < minimum would let it pass.
  for (float speed : {0.5f, 1.99f, 2.0f, 7.0f, std::nanf("")}) {
    Collision c;
    c.relativeSpeed = speed;
    t.sim->onCollision(c);
  }
  EXPECT_EQ(heard, (std::vector<float>{2.0f, 7.0f}));
}

TEST_F(VehicleTest, TheFollowCameraStaysBehindAndAboveTheTruckLookingAtIt) {
  addGround(kRoad);
  SceneObject& camObject = scene().createObject("Camera");
  Camera& cam = camObject.addComponent<Camera>();
  FollowCamera& follow = camObject.addComponent<FollowCamera>();
  Truck driven = addTruck(0, {0, 1, 0}, {}, [&](VehicleSimulation& v) { v.followCamera = &follow; });
  // The simulation hands the camera its target when it is created.
  ASSERT_EQ(follow.target.get(), &driven.object->transform());
  settle(driven);
  driven.sim->direction = 1;
  driven.sim->setThrottle(1);
  driven.sim->setSteering(0.3f);
  run(15);
  Transform& truck = driven.object->transform();
  Vec3 offset = camObject.transform().position() - truck.position();
  // Height is dropped and the rest scaled back to length 1, so the truck's pitch does not shorten
  // the distance measured behind it.
  Vec3 flatForward = Vec3{truck.forward().x, 0, truck.forward().z}.normalized();
  // Negative along the heading means behind; at least half the set distance is asked for, as a
  // damped camera need not sit exactly at it.
  EXPECT_LT(dot(offset, flatForward), -0.5f * follow.distance);
  EXPECT_NEAR(offset.y, follow.height, 1.5f);
  Vec3 view = cam.worldToViewport(truck.position());
  EXPECT_NEAR(view.x, 0.5f, 1e-3f);
  EXPECT_NEAR(view.y, 0.5f, 1e-3f);
  // z is the depth in front of the camera: positive, and not too near.
  EXPECT_GT(view.z, 0.5f * follow.distance);
  // A point to the truck's right shows right of centre, one above it higher up.
  EXPECT_GT(cam.worldToViewport(truck.position() + truck.right() * 2.0f).x, 0.5f);
  EXPECT_GT(cam.worldToViewport(truck.position() + Vec3::up() * 2.0f).y, 0.5f);
}

TEST_F(VehicleTest, TheEnginePitchFollowsTheRpm) {
  addGround(kRoad);
  Truck t = addTruck();
  AudioSource& engineSound = addSound("Engine", true);
  t.sim->engineSound = &engineSound;
  settle(t);
  EXPECT_TRUE(engineSound.isPlaying());
  float idlePitch = engineSound.pitch;
  t.sim->direction = 0;
  t.sim->setThrottle(1);
  run(2);
  EXPECT_GT(engineSound.pitch, idlePitch + 0.5f);
  t.sim->setThrottle(0);
  run(3);
  // Three seconds let the revs fall back to idle, and the pitch must come back with them.
  EXPECT_NEAR(engineSound.pitch, idlePitch, 0.01f);
}

}  // namespace
}  // namespace snow::test
