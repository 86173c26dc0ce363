/*
 * Feeds NaN, infinity and malformed descriptions to the physics world and checks that each mistake
 * is refused and reported once, while the simulation keeps finite values. The fixture routes
 * warnings into a list and sets up a box with a wheel as targets. The parameterised test takes its
 * bad calls from a table and repeats each between normal steps; the others count warnings per body
 * and call, and check the messages for bad descriptions. The warning count is the main measure, so
 * the set-up itself must not cause a warning.
 */
#include "physics_test_fixture.h"

#include <functional>
#include <limits>

namespace snow::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class FaultsTest : public PhysicsTest {
 protected:
  std::vector<std::string> routed;
  BodyId box;
  WheelId wheel;
  void SetUp() override {
    // Installed before the scene is built, so a warning caused by the set-up lands in routed as
    // well and upsets the exact counts below.
    world.setWarningHandler([this](std::string_view line) { routed.emplace_back(line); });
    addGround();
    // The last argument is the user data; the value 31 turns up again in the expected warning
    // text.
    box = addBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 10, 0, 31);
    WheelDesc soft;  // sized for a 10 kg box
    soft.spring = 1000;
    soft.damper = 100;
    soft.mass = 1;
    soft.radius = 0.2f;
    soft.position = {0, -0.2f, 0};
    wheel = world.addWheel(box, soft);
  }
};

// One table row. The function takes the world, body and wheel so that every kind of call fits one
// signature, and a row ignores the handles it has no use for.
struct BadCall {
  const char* name;
  std::function<void(PhysicsWorld&, BodyId, WheelId)> call;
};

class BadValueTest : public FaultsTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadValueTest, IsIgnoredAndReportedOnce) {
  // Lets the box settle on its wheel first, so that any later movement comes from the bad call and
  // not from the suspension.
  runSeconds(0.5f);
  Vec3 before = world.position(box);
  for (int i = 0; i < 10; ++i) {
    GetParam().call(world, box, wheel);
    // A force or velocity acts only when the world steps, so a bad value that slipped through
    // would show up in the position here.
    world.step(kStep);
  }
  ASSERT_EQ(routed.size(), 1u) << "reported once, not every step";
  // The world's own list and the handler must hold the same lines, so the handler adds a route and
  // does not replace the list.
  EXPECT_EQ(world.warnings(), routed);
  EXPECT_NE(routed[0].find("not a finite number"), std::string::npos) << routed[0];
  EXPECT_TRUE(world.position(box).isFinite());
  // Finite is not enough: the box must also stay put, which rules out a bad value being swapped
  // for some other large one.
  EXPECT_LT(distance(world.position(box), before), 0.05f);
  EXPECT_TRUE(world.linearVelocity(box).isFinite());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BadValueTest,
    ::testing::Values(BadCall{"SetPose",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                w.setPosition(b, {kNaN, 0, 0});
                              }},
                      BadCall{"Velocity",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                w.setLinearVelocity(b, {0, kInf, 0});
                              }},
                      BadCall{"Spin",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                w.setAngularVelocity(b, {0, 0, kNaN});
                              }},
                      BadCall{"Force",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                w.addForce(b, {kNaN, kNaN, kNaN});
                              }},
                      BadCall{"ForceAt",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                // Only the point is bad here; the force itself is finite, so each
                                // argument needs its own check.
                                w.addForceAtPoint(b, {1, 0, 0}, {kInf, 0, 0});
                              }},
                      BadCall{"Impulse",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                // Just one component is infinite, so testing a single axis of the
                                // vector would miss it.
                                w.addImpulse(b, {0, -kInf, 0});
                              }},
                      BadCall{"Torque",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                w.addTorque(b, {kNaN, 0, 0});
                              }},
                      BadCall{"Mass", [](PhysicsWorld& w, BodyId b, WheelId) { w.setMass(b, kNaN); }},
                      BadCall{"CentreOfMass",
                              [](PhysicsWorld& w, BodyId b, WheelId) {
                                w.setCenterOfMass(b, {0, kNaN, 0});
                              }},
                      BadCall{"Gravity",
                              [](PhysicsWorld& w, BodyId, WheelId) {
                                // Gravity belongs to the world, so this warning has no body to
                                // name, yet it still has to be reported just once.
                                w.setGravity({0, kNaN, 0});
                              }},
                      BadCall{"Motor", [](PhysicsWorld& w, BodyId, WheelId wh) { w.setMotorTorque(wh, kNaN); }},
                      BadCall{"Steer", [](PhysicsWorld& w, BodyId, WheelId wh) { w.setSteerAngle(wh, kInf); }},
                      BadCall{"Ray",
                              [](PhysicsWorld& w, BodyId, WheelId) { (void)w.raycast({0, kNaN, 0}, {0, -1, 0}, 5); }},
                      BadCall{"Step", [](PhysicsWorld& w, BodyId, WheelId) { w.step(kNaN); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultsTest, EachBodyAndCallIsReportedOnItsOwn) {
  BodyId other = addBox({5, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 10);
  // Nine bad calls make three lines, because the body and the call together decide what counts as
  // a repeat. Keying on the call alone would hide the other box, and keying on the body alone
  // would hide addTorque.
  for (int i = 0; i < 3; ++i) {
    world.addForce(box, {kNaN, 0, 0});
    world.addForce(other, {kNaN, 0, 0});
    world.addTorque(box, {kNaN, 0, 0});
  }
  ASSERT_EQ(routed.size(), 3u);
  // Lines keep the order of first occurrence, so the first round alone fixes what stands at each
  // position.
  EXPECT_NE(routed[0].find("addForce on body #" + std::to_string(box.index) + " (userData 31)"), std::string::npos)
      << routed[0];
  EXPECT_NE(routed[1].find("addForce on body #" + std::to_string(other.index)), std::string::npos) << routed[1];
  EXPECT_NE(routed[2].find("addTorque"), std::string::npos) << routed[2];
}

TEST_F(FaultsTest, BadDescriptionsMakeNothingAndSayWhatWasWrong) {
  BodyDesc nanBody;
  nanBody.position = {kNaN, 0, 0};
  BodyDesc massless;
  massless.mass = 0;
  MeshShape badIndex;
  badIndex.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Three vertices allow indices 0 to 2, so 7 points past the end.
  badIndex.indices = {0, 1, 7};
  HeightFieldShape holey;
  holey.columns = 3;
  holey.rows = 3;
  // The count is right, 3 * 3 = 9, and only the middle height is bad, so it takes a look at each
  // value to find it.
  holey.heights = {0, 0, 0, 0, kNaN, 0, 0, 0, 0};
  ColliderDesc sphere, mesh, field, layered;
  sphere.shape = SphereShape{-1};
  mesh.shape = badIndex;
  field.shape = holey;
  // One past the highest layer, 31.
  layered.layer = 32;
  // Listed in the same order as the create calls below, because the two are matched by position.
  const char* expected[] = {"not a finite number",           "mass above 0",           "radius must be above 0",
                            "index is past the last vertex", "height is not a finite", "layer must be 0..31"};
  for (int repeat = 0; repeat < 2; ++repeat) {  // the same mistake twice is told once
    EXPECT_FALSE(world.createBody(nanBody));
    EXPECT_FALSE(world.createBody(massless));
    EXPECT_FALSE(world.createCollider(sphere));
    EXPECT_FALSE(world.createCollider(mesh));
    EXPECT_FALSE(world.createCollider(field));
    EXPECT_FALSE(world.createCollider(layered));
  }
  // Twelve refused calls leave six lines, as the second round repeats the first.
  ASSERT_EQ(routed.size(), std::size(expected));
  for (size_t i = 0; i < routed.size(); ++i) {
    EXPECT_NE(routed[i].find("physics: create"), std::string::npos) << routed[i];
    EXPECT_NE(routed[i].find(expected[i]), std::string::npos) << routed[i];
  }
}

}  // namespace
}  // namespace snow::test
