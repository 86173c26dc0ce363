// Joint and trailer helpers.
#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/AxsSync.h"
#include "vehicle/DistanceJoint3D.h"
#include "vehicle/FrictionJoint3D.h"
#include "vehicle/JointFixer.h"
#include "vehicle/RopeRoot.h"
#include "vehicle/StableAxe.h"
#include "vehicle/TrailerCOMChanger.h"
#include "vehicle/VehicleController.h"
#include "vehicle/WheelAlign.h"

namespace snow::test {
namespace {

// Runs the joint, rope, axle and trailer components through real engine frames and checks the
// transforms, velocities and wheel torques they leave behind. Each test builds its objects in the
// fixture's scene, sets the component fields directly and, in all but the activation test, steps
// time before its last checks. Where activation matters, an object is switched off, given its
// components and settings, and only then switched on, so that activation meets a finished object.
class JointsTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  // Gravity is off by default, so a change in the body's velocity comes from the joint under test
  // and not from falling.
  Rigidbody& ball(const std::string& name, Vec3 at, bool gravity = false) {
    SceneObject& o = scene().createObject(name);
    o.setActive(false);
    o.transform().setPosition(at);
    auto& b = o.addComponent<Rigidbody>();
    b.useGravity = gravity;
    o.addComponent<SphereCollider>().radius = 0.1f;
    o.setActive(true);
    return b;
  }
};

TEST_F(JointsTest, JointFixerRestoresTheFirstStoredRotation) {
  SceneObject& part = scene().createObject("Arm");
  part.setActive(false);
  auto& f = part.addComponent<JointFixer>();
  part.setActive(true);  // at (0,0,0): nothing worth storing
  EXPECT_EQ(f._angle, Vec3{});
  part.setActive(false);
  // Turned while the object is off, so the next activation is the first to find a rotation other
  // than zero.
  part.transform().setLocalEulerAngles({0, 30, 0});
  part.setActive(true);  // the rotation of this moment is stored
  EXPECT_NEAR(f._angle.y, 30, 1e-3f);
  // This turn happens while the object is active and is not stored: switching off discards the 80
  // and puts back the stored 30.
  part.transform().setLocalEulerAngles({0, 80, 0});
  part.setActive(false);
  EXPECT_NEAR(part.transform().localEulerAngles().y, 30, 1e-3f);
}

TEST_F(JointsTest, FrictionRemovesItsShareOfTheMotionEachStep) {
  // The two ends of the range: 0 must leave the 3 units per second untouched, 1 must take all of
  // it.
  for (float friction : {0.0f, 1.0f}) {
    // The first ball stays in the scene, so the second starts at x = 10, out of reach of its slow
    // drift (3 * 0.06 s = 0.18 per pass).
    Rigidbody& b = ball("B" + std::to_string(friction), {friction * 10, 5, 0});
    b.sceneObject().addComponent<FrictionJoint3D>().Friction = friction;
    b.setVelocity({3, 0, 0});
    runFrames(3, 0.02f);
    if (friction == 0) EXPECT_NEAR(b.velocity().x, 3, 1e-3f);
    else EXPECT_NEAR(b.velocity().length(), 0, 1e-4f);
  }
}

TEST_F(JointsTest, ADistanceJointPutsItsBodyBackAtTheLinkLength) {
  SceneObject& anchor = scene().createObject("Anchor");
  anchor.transform().setPosition({0, 10, 0});
  Rigidbody& b = ball("Bob", {0, 8, 0});
  auto& j = b.sceneObject().addComponent<DistanceJoint3D>();
  j.Anchor = &anchor.transform();
  // Distance is not set by hand, so this frame has to run before the body is moved; measured
  // later, the length would be 5 instead of 10 - 8 = 2.
  runFrames(1, 0.02f);
  EXPECT_NEAR(j.Distance, 2, 1e-4f);  // measured on the first frame
  b.setPosition({0, 5, 0});           // pulled away
  // The anchor is straight above, so the -4 points along the rod, away from it, and the 1 points
  // across it. That lets the two checks below tell the removed part from the kept one.
  b.setVelocity({1, -4, 0});
  runFrames(1, 0.02f);
  EXPECT_NEAR(distance(b.position(), anchor.transform().position()), 2, 1e-2f);
  EXPECT_NEAR(b.velocity().y, 0, 0.1f);  // along the rod: gone
  EXPECT_GT(b.velocity().x, 0.5f);       // across: kept (damped)
}

TEST_F(JointsTest, RopeRootMakesOneLinkPerBoneAndSharesItsContainer) {
  SceneObject& root = scene().createObject("Rope");
  // The root stays off until both bones hang under it, because the links are made from the bones
  // found on activation.
  root.setActive(false);
  SceneObject& b1 = scene().createObject("Bone1", &root);
  b1.transform().setLocalPosition({0, -1, 0});
  SceneObject& b2 = scene().createObject("Bone2", &b1);
  b2.transform().setLocalPosition({0, -1, 0});
  auto& rope = root.addComponent<RopeRoot>();
  root.setActive(true);
  ASSERT_EQ(rope.CopySource.size(), 2u);
  EXPECT_EQ(rope.CopyDestination[1].get(), &b2.transform());
  EXPECT_EQ(rope.CopySource[0]->sceneObject().name, "Bone1");
  auto* link = rope.CopySource[1]->sceneObject().getComponent<DistanceJoint3D>();
  ASSERT_NE(link, nullptr);
  // Bone2 sits 1 below Bone1, and that offset is the link's length. It is already known when the
  // link is made, so measuring on start is off.
  EXPECT_FLOAT_EQ(link->Distance, 1);
  EXPECT_FALSE(link->DetermineDistanceOnStart);

  SceneObject& bare = scene().createObject("Bare");
  bare.setActive(false);
  auto& second = bare.addComponent<RopeRoot>();
  bare.setActive(true);
  EXPECT_TRUE(second.CopySource.empty());  // no children, no links
  EXPECT_EQ(second.LinkContainer.get(), rope.LinkContainer.get());
  runFrames(10, 0.02f);
  // Compared with the link and not with a fixed point, since the links are free to move during the
  // ten frames.
  EXPECT_NEAR(distance(b2.transform().position(), rope.CopySource[1]->position()), 0, 1e-4f);  // bones follow
}

TEST_F(JointsTest, AWheelAboveNothingHangsAtFullTravel) {
  SceneObject& car = scene().createObject("Car");
  car.setActive(false);
  car.transform().setPosition({0, 50, 0});
  // Kinematic holds the car at y = 50, so the whole drop of the model to 49.7 comes from the
  // suspension travel.
  car.addComponent<Rigidbody>().isKinematic = true;
  SceneObject& w = scene().createObject("Wheel", &car);
  auto& wc = w.addComponent<WheelCollider>();
  wc.suspensionDistance = 0.3f;
  // The model is no child of the car, so only WheelAlign can bring it to the wheel.
  SceneObject& model = scene().createObject("Model");
  model.addComponent<WheelAlign>().Wheel = &wc;
  car.setActive(true);
  runFrames(2, 0.02f);
  Vec3 p = model.transform().position();
  EXPECT_NEAR(p.y, 50 - 0.3f, 1e-3f);
}

TEST_F(JointsTest, TrailerWheelsFollowThrottleTimesDirection) {
  SceneObject& car = scene().createObject("Truck");
  car.setActive(false);
  car.addComponent<Rigidbody>().useGravity = false;
  car.addComponent<BoxCollider>();
  auto& v = car.addComponent<VehicleController>();
  car.setActive(true);
  v.tankLevel = 100;  // after creation, which fills it from the save
  SceneObject& trailer = scene().createObject("Trailer");
  trailer.setActive(false);
  // Placed 8 behind the truck so the two box colliders stay apart.
  trailer.transform().setPosition({0, 0, -8});
  auto& body = trailer.addComponent<Rigidbody>();
  body.useGravity = false;
  trailer.addComponent<BoxCollider>();
  SceneObject& com = scene().createObject("Com", &trailer);
  com.transform().setLocalPosition({0, -0.5f, 1});
  SceneObject& w = scene().createObject("W", &trailer);
  auto& wheel = w.addComponent<WheelCollider>();
  auto& t = trailer.addComponent<TrailerCOMChanger>();
  t.Com = &com.transform();
  t._body = &body;
  t._car = &v;
  t.colliders = {&wheel};
  trailer.setActive(true);
  runFrames(1, 0.02f);
  EXPECT_NEAR(body.centerOfMass().z, 1, 1e-4f);
  struct Case {
    int direction;
    float expected;
  };
  for (Case c : {Case{-1, -1}, Case{0, 0}, Case{1, 1}}) {
    v.direction = c.direction;
    v.setThrottle(1);
    runSeconds(1, 0.02f);
    // The torque check means something only once the throttle input has reached 1, so the test
    // stops here if it has not.
    ASSERT_NEAR(v.throttleInput(), 1, 1e-3f);
    EXPECT_NEAR(wheel.motorTorque(), c.expected, 1e-3f) << c.direction;
  }
  // Direction is still 1 from the last case, so the torque can fall to 0 only through the
  // throttle.
  v.setThrottle(0);
  runSeconds(1, 0.02f);
  EXPECT_NEAR(wheel.motorTorque(), 0, 1e-3f);
}

/// Moves its object every frame, as a swinging part would.
struct Climber : Component {
  void onFrame() override { transform().setPosition(transform().position() + Vec3{0, 1, 0}); }
};

TEST_F(JointsTest, AxlesSitOnTheirPointAndAimAtTheirTarget) {
  // Climber is declared in this test, so registerGameComponents does not cover it; it is
  // registered before an object uses it.
  engine->registry().add<Climber>("Climber");
  SceneObject& fix = scene().createObject("Fix");
  fix.transform().setPosition({1, 2, 3});
  SceneObject& look = scene().createObject("Look");
  // Same x and y as Fix and 10 further along z, so the expected aim is exactly +z.
  look.transform().setPosition({1, 2, 13});
  SceneObject& axle = scene().createObject("Axle");
  auto& s = axle.addComponent<StableAxe>();
  s.Fix = &fix.transform();
  s.Look = &look.transform();
  runFrames(1);
  EXPECT_NEAR(distance(axle.transform().position(), {1, 2, 3}), 0, 1e-4f);
  EXPECT_NEAR(dot(axle.transform().forward(), {0, 0, 1}), 1, 1e-4f);

  // The linkage aims where the target ended the frame, after it moved in that frame.
  SceneObject& target = scene().createObject("Target");
  target.transform().setPosition({0, 0, 10});
  target.addComponent<Climber>();
  SceneObject& link = scene().createObject("Link");
  link.addComponent<AxsSync>().Target = &target.transform();
  runFrames(1);  // first frames
  runFrames(1);
  // Taken after the frame, from the target's final position. One climb matters: with the target 10
  // ahead, aiming at height 1 when it is at 2 is about 5.6 degrees off, a dot product near 0.995,
  // far outside the tolerance.
  Vec3 toTarget = (target.transform().position() - link.transform().position()).normalized();
  EXPECT_NEAR(dot(link.transform().forward(), toTarget), 1, 1e-4f);
}

}  // namespace
}  // namespace snow::test
