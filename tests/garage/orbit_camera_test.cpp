// The showroom's orbit camera: one finger circles, two fingers pinch.
#include <gtest/gtest.h>

#include "app/game.h"
#include "garage/OrbitCamera.h"
#include "platform/input.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

class OrbitCameraTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  OrbitCamera& camera(float distance, float distanceMax = 100) {
    SceneObject& target = scene().createObject("Truck");
    SceneObject& o = scene().createObject("Camera");
    o.setActive(false);
    o.transform().setPosition({0, 0, -distance});
    auto& c = o.addComponent<OrbitCamera>();
    c.TargetLookAt = &target.transform();
    c.DistanceMin = 5;
    c.DistanceMax = distanceMax;
    c.X_MouseSensitivity = 1;
    c.Y_MouseSensitivity = 1;
    c.Y_MinLimit = -80;
    c.Y_MaxLimit = 80;
    o.setActive(true);
    runFrames(1);
    return c;
  }
  Input& input() { return engine->input(); }
};

TEST_F(OrbitCameraTest, SpreadingTwoFingersZoomsInDownToTheLimit) {
  OrbitCamera& c = camera(60);
  EXPECT_FLOAT_EQ(c.desiredDistance, 60);
  input().queuePointerDown(1, {500, 300});
  input().queuePointerDown(2, {600, 300});
  runFrames(1);
  input().queuePointerMove(2, {610, 300});  // the gap grows by 10 pixels
  runFrames(1);
  EXPECT_TRUE(c.Zooming);
  EXPECT_FLOAT_EQ(c.desiredDistance, 10);  // 60 - 10 * 5
  input().queuePointerMove(2, {620, 300});
  runFrames(1);
  EXPECT_FLOAT_EQ(c.desiredDistance, 5);  // never below DistanceMin
  input().queuePointerUp(2, {620, 300});
  runFrames(2);
  EXPECT_FALSE(c.Zooming);
  runSeconds(2);
  EXPECT_NEAR(c.Distance, 5, 0.05);
}

TEST_F(OrbitCameraTest, AOneFingerDragTurnsButNotWhilePinching) {
  OrbitCamera& c = camera(20);
  input().queuePointerDown(1, {400, 300});
  runFrames(1);
  input().queuePointerMove(1, {410, 300});  // 10 pixels to the right
  runFrames(1);
  EXPECT_FLOAT_EQ(c.mouseX, 10);
  input().queuePointerUp(1, {410, 300});
  runFrames(2);

  input().queuePointerDown(1, {400, 300});
  input().queuePointerDown(2, {600, 300});
  runFrames(1);
  input().queuePointerMove(1, {450, 300});  // both fingers slide: no pinch either
  input().queuePointerMove(2, {650, 300});
  runFrames(1);
  EXPECT_FLOAT_EQ(c.mouseX, 10);  // two fingers down: no turn
  EXPECT_FLOAT_EQ(c.desiredDistance, 20);
  input().queuePointerUp(1, {450, 300});
  input().queuePointerUp(2, {650, 300});
  runFrames(2);

  // The camera circles the target at the distance, looking at it.
  runSeconds(3);
  Vec3 p = c.transform().position();
  EXPECT_NEAR(p.length(), 20, 0.1);
  EXPECT_NEAR(c.transform().forward().x, -p.normalized().x, 1e-3);
}

TEST_F(OrbitCameraTest, PitchStaysInItsLimitsAndWorkOffFreezesIt) {
  OrbitCamera& c = camera(20);
  input().queuePointerDown(1, {400, 300});
  runFrames(1);
  input().queuePointerMove(1, {400, 100});  // 200 pixels down: pitch +200, clamped
  runFrames(1);
  EXPECT_FLOAT_EQ(c.mouseY, 80);
  c.WorkOff();
  input().queuePointerMove(1, {300, 100});
  runFrames(1);
  EXPECT_FLOAT_EQ(c.mouseX, 0);
  c.Reset();
  EXPECT_EQ(c.mouseY, 0);
  EXPECT_EQ(c.desiredDistance, c.startingDistance);
}

TEST_F(OrbitCameraTest, ACameraFartherThanItsLimitRaisesTheLimit) {
  OrbitCamera& c = camera(40, 25);
  EXPECT_FLOAT_EQ(c.DistanceMax, 40);
  EXPECT_FLOAT_EQ(c.Distance, 40);
  EXPECT_FLOAT_EQ(c.startingDistance, 40);
  EXPECT_TRUE(c.Work);
}

TEST_F(OrbitCameraTest, AnglesWrapThenClamp) {
  struct Case {
    float angle, min, max, expected;
  };
  for (Case k : {Case{370, -400, 400, 10}, Case{-370, -400, 400, -10}, Case{50, -10, 30, 30}, Case{1e9f, -10, 30, 30}})
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(k.angle, k.min, k.max), k.expected) << k.angle;
}

}  // namespace
}  // namespace snow::test
