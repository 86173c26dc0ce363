/*
 * Puts an 8 t box on four wheels into a stepped world and compares what happens with simple
 * mechanics. A test builds its ground, adds the truck and usually lets it settle before setting
 * torques or steering. Those inputs hold across steps until they are set again, so a test sets
 * them once and then runs for seconds. Results are read from the body's pose and velocity and from
 * the wheel states. The friction test makes its own worlds, which is why the truck builder takes
 * the world as an argument.
 */
#include "physics_test_fixture.h"

namespace snow::test {
namespace {

constexpr float kTruckMass = 8000;

struct Truck {
  BodyId body;
  // The order is relied on: drive() takes indices 2 and 3 as the rear pair, and the steering test
  // turns 0 and 1.
  std::vector<WheelId> wheels;  // front left, front right, rear left, rear right
};

// An 8 t box on four wheels: 2.5 m wide, 8 m long, wheels 6 m apart.
Truck makeTruck(PhysicsWorld& world, Vec3 at = {0, 1.0f, 0}) {
  Truck t;
  BodyDesc d;
  d.position = at;
  d.mass = kTruckMass;
  d.centerOfMass = {0, -0.2f, 0};
  t.body = world.createBody(d);
  ColliderDesc box;
  box.shape = BoxShape{{1.25f, 0.5f, 4}};
  world.createCollider(box, t.body);
  // Must keep the order given at Truck::wheels. Settings other than the position stay at the
  // WheelDesc defaults, which the expected values below also use.
  for (Vec3 p : {Vec3{-1.1f, -0.3f, 3}, Vec3{1.1f, -0.3f, 3}, Vec3{-1.1f, -0.3f, -3}, Vec3{1.1f, -0.3f, -3}}) {
    WheelDesc w;
    w.position = p;
    t.wheels.push_back(world.addWheel(t.body, w));
  }
  return t;
}

class WheelsTest : public PhysicsTest {
 protected:
  void drive(const Truck& t, float torquePerRearWheel) {
    for (size_t i = 2; i < 4; ++i) world.setMotorTorque(t.wheels[i], torquePerRearWheel);
  }
  void brake(const Truck& t, float torque) {
    for (WheelId w : t.wheels) world.setBrakeTorque(w, torque);
  }
  // Signed speed along the truck's own forward axis, so it is negative in reverse and still right
  // after a turn.
  float forwardSpeed(const Truck& t) {
    return dot(world.linearVelocity(t.body), world.rotation(t.body) * Vec3::forward());
  }
};

TEST_F(WheelsTest, TruckStandsOnItsWheelsAtThePlannedCompression) {
  addGround();
  Truck truck = makeTruck(world);
  runSeconds(3);
  // Each wheel carries a quarter of the weight, 8000 * 9.81 / 4 = 19620 N, and a spring at rest is
  // compressed by load / stiffness.
  float expected = kTruckMass * 9.81f / 4 / WheelDesc{}.spring;
  for (WheelId w : truck.wheels) {
    WheelState s = world.wheelState(w);
    EXPECT_TRUE(s.grounded);
    EXPECT_NEAR(s.compression, expected, 0.02f);
    EXPECT_NEAR(s.suspensionForce, kTruckMass * 9.81f / 4, 0.1f * kTruckMass * 9.81f / 4);
    EXPECT_NEAR(s.center.y, 0.5f, 0.01f);  // wheel centre one radius above the road
    EXPECT_NEAR(s.hitPoint.y, 0, 1e-3f);
    EXPECT_LT(std::fabs(s.rpm), 1.0f);
  }
  EXPECT_LT(world.linearVelocity(truck.body).length(), 0.02f);
  EXPECT_LT(angleDeg(world.rotation(truck.body), Quat{}), 0.5f);
  // The box itself never touches the road.
  EXPECT_GT(world.position(truck.body).y - 0.5f, 0.3f);
}

class DriveDirectionTest : public WheelsTest, public ::testing::WithParamInterface<float> {};

TEST_P(DriveDirectionTest, MotorTorqueDrivesItThatWay) {
  float sign = GetParam();
  addGround();
  Truck truck = makeTruck(world);
  runSeconds(1);
  drive(truck, sign * 4000);  // 16 kN at the road: about 2 m/s²
  runSeconds(5);
  Vec3 p = world.position(truck.body);
  // At 2 m/s² for 5 s the ideal is 25 m and 10 m/s. The bound is lower to allow for slip and the
  // build-up of force.
  EXPECT_GT(sign * p.z, 15.0f);
  EXPECT_LT(std::fabs(p.x), 0.2f);
  EXPECT_NEAR(forwardSpeed(truck), sign * 10.0f, 2.0f);
  // Rolling with a little slip, as a tyre passing 8 kN does; the front wheels roll freely.
  WheelState rear = world.wheelState(truck.wheels[2]);
  WheelState front = world.wheelState(truck.wheels[0]);
  // Turns rpm into the speed of the tread: rpm * 2π / 60 is rad/s, times the 0.5 m radius. 10 m/s
  // is about 191 rpm. Driven wheels get a 10% band for slip, free ones 0.1 m/s.
  EXPECT_NEAR(rear.rpm * 2 * kPi / 60 * 0.5f, forwardSpeed(truck), 0.1f * std::fabs(forwardSpeed(truck)));
  EXPECT_NEAR(front.rpm * 2 * kPi / 60 * 0.5f, forwardSpeed(truck), 0.1f);
  EXPECT_GT(sign * rear.forwardSlip, 0.0f);
  EXPECT_LT(sign * rear.forwardSlip, 0.12f);
}

INSTANTIATE_TEST_SUITE_P(Both, DriveDirectionTest, ::testing::Values(1.0f, -1.0f),
                         [](const auto& info) { return info.param > 0 ? "Forward" : "Backward"; });

TEST_F(WheelsTest, BrakesStopItAndHoldIt) {
  addGround();
  Truck truck = makeTruck(world);
  runSeconds(1);
  drive(truck, 4000);
  runSeconds(4);
  // Stops the test here if the truck never got going, since the brake checks would then pass for a
  // truck that had not moved.
  ASSERT_GT(forwardSpeed(truck), 6.0f);
  // The motor torque would otherwise go on working against the brakes.
  drive(truck, 0);
  // 12000 N m at 0.5 m is 24 kN per wheel, more than the 19.6 kN it carries.
  brake(truck, 12000);
  runSeconds(5);
  EXPECT_LT(world.linearVelocity(truck.body).length(), 0.05f);
  Vec3 stopped = world.position(truck.body);
  runSeconds(2);
  EXPECT_LT(distance(world.position(truck.body), stopped), 0.01f);
  // Exactly zero, not merely small: a braked wheel is locked.
  for (WheelId w : truck.wheels) EXPECT_EQ(world.wheelState(w).rpm, 0.0f);
}

struct SlopeCase {
  const char* name;
  Vec3 tiltAxis;  // about X: the road climbs ahead; about Z: it falls away to one side
  // Brake torque for each wheel. With 0 the truck stands across the slope and sideways grip alone
  // has to hold it.
  float brake;
};

class SlopeTest : public WheelsTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, ParkedOnA10PercentGradeItDoesNotCreep) {
  const SlopeCase& c = GetParam();
  ColliderDesc ramp;
  ramp.shape = BoxShape{{50, 0.5f, 50}};
  Quat tilt = Quat::angleAxis(std::atan(0.1f) * kRad2Deg, c.tiltAxis);
  // Shifting the centre by the tilted half thickness makes the top face pass through the world
  // origin, so the truck starts at the same place above it as on level ground.
  ramp.pose = {tilt * Vec3{0, -0.5f, 0}, tilt};
  world.createCollider(ramp);
  Truck truck = makeTruck(world);
  // Matches the truck to the slope so that its wheels meet the road together.
  world.setRotation(truck.body, tilt);
  brake(truck, c.brake);
  runSeconds(3);
  // Taken after 3 s, so that settling on the springs isn't counted as creep.
  Vec3 parked = world.position(truck.body);
  runSeconds(10);
  EXPECT_LT(distance(world.position(truck.body), parked), 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Grades, SlopeTest,
                         ::testing::Values(SlopeCase{"UphillBraked", Vec3::right(), 12000},
                                           SlopeCase{"SidewaysUnbraked", Vec3::forward(), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WheelsTest, UnbrakedItRollsDownhill) {
  ColliderDesc ramp;
  ramp.shape = BoxShape{{50, 0.5f, 50}};
  Quat tilt = Quat::angleAxis(std::atan(0.1f) * kRad2Deg, Vec3::right());
  ramp.pose = {tilt * Vec3{0, -0.5f, 0}, tilt};
  world.createCollider(ramp);
  Truck truck = makeTruck(world);
  world.setRotation(truck.body, tilt);
  // From rest, 0.5 * 0.98 * 4² is about 7.8 m; the 5 m bound leaves room for settling.
  runSeconds(4);
  // The grade rises towards -z here (rotation about +x tips +z down): about 0.98 m/s² downhill.
  EXPECT_GT(world.position(truck.body).z, 5.0f);
}

TEST_F(WheelsTest, LessGroundFrictionGivesLessTraction) {
  // Larger than any distance reached here, so the first and grippiest run passes the comparison.
  float previous = 1e9f;
  for (float friction : {1.0f, 0.5f, 0.2f}) {
    SCOPED_TRACE(testing::Message() << "friction " << friction);
    // A new world for each friction value. The fixture's helpers act on its own world, so stepping
    // and torque are written out here.
    PhysicsWorld w;
    ColliderDesc ground;
    ground.shape = BoxShape{{300, 0.5f, 300}};
    ground.pose.position = {0, -0.5f, 0};
    ground.friction = friction;
    w.createCollider(ground);
    Truck truck = makeTruck(w);
    for (int i = 0; i < 50; ++i) w.step(kStep);
    // Far more torque than the tyres can pass on: traction is the limit.
    for (size_t i = 2; i < 4; ++i) w.setMotorTorque(truck.wheels[i], 20000);
    // 150 steps are 3 s of driving, after 1 s of settling.
    for (int i = 0; i < 150; ++i) w.step(kStep);
    float travelled = w.position(truck.body).z;
    EXPECT_GT(travelled, 0.5f);
    EXPECT_LT(travelled, previous);
    previous = travelled;
    EXPECT_GT(w.wheelState(truck.wheels[2]).forwardSlip, 0.15f);  // spinning
  }
}

TEST_F(WheelsTest, SteeringTurnsIt) {
  addGround();
  Truck truck = makeTruck(world);
  runSeconds(1);
  world.setSteerAngle(truck.wheels[0], 15);
  world.setSteerAngle(truck.wheels[1], 15);
  drive(truck, 2500);
  runSeconds(6);
  Vec3 heading = world.rotation(truck.body) * Vec3::forward();
  EXPECT_GT(heading.x, 0.3f);  // positive steer turns right (+x)
  EXPECT_GT(world.position(truck.body).x, 2.0f);
  // Above 0.99 means the truck leans less than about 8°.
  EXPECT_GT((world.rotation(truck.body) * Vec3::up()).y, 0.99f);
  EXPECT_NEAR(world.wheelState(truck.wheels[0]).steerAngle, 15, 1e-6f);
  // The model's pose turns with the steering.
  Vec3 wheelForward = world.wheelState(truck.wheels[0]).rotation * Vec3::right();
  Vec3 bodyRight = world.rotation(truck.body) * Vec3::right();
  // Both vectors are right axes, and a turn about the vertical moves them by the same angle as the
  // forward ones. The clamp keeps rounding just above 1 from making acos return NaN.
  EXPECT_NEAR(std::acos(std::clamp(dot(wheelForward, bodyRight), -1.0f, 1.0f)) * kRad2Deg, 15, 0.5f);
}

TEST_F(WheelsTest, WheelsSpinInTheAirAndBrakesStopThem) {
  Truck truck = makeTruck(world, {0, 100, 0});
  // Without gravity the truck stays up there, so no wheel can find ground.
  world.setUseGravity(truck.body, false);
  world.setMotorTorque(truck.wheels[2], 150);
  runSeconds(1);
  WheelState s = world.wheelState(truck.wheels[2]);
  EXPECT_FALSE(s.grounded);
  // A solid disc, ½ m r², with r² = 0.5² = 0.25.
  float inertia = 0.5f * WheelDesc{}.mass * 0.25f;
  // After 1 s the angular velocity is torque / inertia in rad/s, then turned into rpm.
  EXPECT_NEAR(s.rpm, 150 / inertia * 60 / (2 * kPi), 1.0f);
  world.setMotorTorque(truck.wheels[2], 0);
  // The wheel gained 150 N m for 1 s, so 500 N m needs 0.3 s to stop it, well within the second.
  world.setBrakeTorque(truck.wheels[2], 500);
  runSeconds(1);
  EXPECT_EQ(world.wheelState(truck.wheels[2]).rpm, 0.0f);
}

TEST_F(WheelsTest, TriggersAreNotGround) {
  addGround();
  ColliderDesc zone;
  zone.shape = BoxShape{{20, 0.5f, 20}};
  zone.pose.position = {0, 0.2f, 0};  // its top is above the road, under the wheels
  zone.isTrigger = true;
  world.createCollider(zone);
  Truck truck = makeTruck(world);
  runSeconds(2);
  // The zone's top is at 0.2 + 0.5 = 0.7, so a wheel that took it for ground would report a hit
  // point there instead of 0.
  for (WheelId w : truck.wheels) EXPECT_NEAR(world.wheelState(w).hitPoint.y, 0, 1e-3f);
}

TEST_F(WheelsTest, DrivesOverRollingHeightFieldTerrain) {
  // 2 m grid over 400 m with hills up to about 8% grade, as on the map.
  HeightFieldShape f;
  f.columns = f.rows = 201;
  f.sizeX = f.sizeZ = 400;
  for (int r = 0; r < f.rows; ++r)
    for (int c = 0; c < f.columns; ++c)
      f.heights.push_back(4 * std::sin(c * 2.0f / 50) * std::cos(r * 2.0f / 70) + std::sin((c + r) * 2.0f / 23));
  ColliderDesc terrain;
  terrain.shape = f;
  // Centres the field on the origin, since its position is its corner.
  terrain.pose.position = {-200, 0, -200};
  terrain.friction = 0.8f;
  world.createCollider(terrain);
  // The hills aren't at zero here (about 1.9 m), so the start height is measured before the truck
  // is placed.
  float ground = world.raycast({0, 50, 0}, {0, -1, 0}, 100)->point.y;
  Truck truck = makeTruck(world, {0, ground + 1.2f, 0});
  runSeconds(2);
  drive(truck, 3000);
  int airborne = 0;
  // 750 steps are 15 s. The count covers each wheel at each step, so a single wheel losing the
  // ground once fails the test.
  for (int i = 0; i < 750; ++i) {
    world.step(kStep);
    for (WheelId w : truck.wheels) airborne += world.wheelState(w).grounded ? 0 : 1;
  }
  EXPECT_GT(world.position(truck.body).z, 60.0f);
  EXPECT_GT((world.rotation(truck.body) * Vec3::up()).y, 0.95f);
  EXPECT_EQ(airborne, 0);
  EXPECT_TRUE(world.warnings().empty());
}

TEST_F(WheelsTest, WheelsReportWhatTheyStandOn) {
  ColliderDesc road;
  road.shape = BoxShape{{50, 0.5f, 50}};
  road.pose.position = {0, -0.5f, 0};
  road.userData = 1234;
  ColliderId roadId = world.createCollider(road);
  Truck truck = makeTruck(world);
  runSeconds(1);
  WheelState s = world.wheelState(truck.wheels[0]);
  EXPECT_EQ(s.hitCollider, roadId);
  EXPECT_EQ(s.hitUserData, 1234u);
  // The road is a collider without a body, so the id is empty while collider and user data are
  // still reported.
  EXPECT_FALSE(s.hitBody);
  EXPECT_NEAR(s.hitNormal.y, 1, 1e-4f);
}

}  // namespace
}  // namespace snow::test
