// The showroom's orbit camera: one finger circles, two fingers pinch.
#include <gtest/gtest.h>

#include "app/game.h"
#include "garage/OrbitCamera.h"
#include "platform/input.h"
#include "platform/ui/graphics.h"
#include "platform/window/mouse_pinch.h"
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

// The window front end's order: the pinch's update, then the frame's events, then the frame.
class MousePinchTest : public OrbitCameraTest {
 protected:
  void frame(const std::function<void(MousePinch&)>& events = {}) {
    if (!pinch) pinch = std::make_unique<MousePinch>(*engine);  // the engine is made in SetUp
    pinch->update(now);
    if (events) events(*pinch);
    runFrames(1);
    now += 1.0 / 60;
  }
  void rest() {
    for (int i = 0; i < 30; ++i) frame();
  }
  std::unique_ptr<MousePinch> pinch;
  double now = 100;
  const Vec2 mouse{640, 360};
};

TEST_F(MousePinchTest, TheWheelPinchesNotchByNotchAndLetsGoWhenItRests) {
  OrbitCamera& c = camera(60);
  c.MouseWheelSensitivity = 0.1f;  // 4 m a notch
  frame([&](MousePinch& p) { p.wheel(mouse, 1, now); });
  EXPECT_TRUE(c.Zooming);
  EXPECT_FLOAT_EQ(c.desiredDistance, 56);
  frame([&](MousePinch& p) { p.wheel(mouse, -2, now); });  // towards the user: out
  EXPECT_FLOAT_EQ(c.desiredDistance, 64);
  // Far more notches than the fingers' range holds: they lift and grip again, losing none.
  for (int i = 0; i < 12; ++i) frame([&](MousePinch& p) { p.wheel(mouse, 1, now); });
  frame();
  EXPECT_NEAR(c.desiredDistance, 16, 1e-3);
  EXPECT_EQ(input().touchCount(), 2);
  rest();
  EXPECT_FALSE(pinch->fingersDown());
  EXPECT_EQ(input().touchCount(), 0);
  EXPECT_FALSE(c.Zooming);
  // Wheeled out past the limit, it stops at DistanceMax.
  for (int i = 0; i < 40; ++i) frame([&](MousePinch& p) { p.wheel(mouse, -1, now); });
  EXPECT_FLOAT_EQ(c.desiredDistance, 100);
  EXPECT_NEAR(c.mouseX, 0, 1e-4);  // a pinch never turns the camera
}

TEST_F(MousePinchTest, ARightDragPinchesUpToZoomIn) {
  OrbitCamera& c = camera(60);
  c.MouseWheelSensitivity = 0.1f;
  frame([&](MousePinch& p) { p.rightDown(mouse); });
  frame([&](MousePinch& p) { p.rightMove({mouse.x + 30, mouse.y + 50}); });
  EXPECT_FLOAT_EQ(c.desiredDistance, 55);  // 50 pixels up
  frame([&](MousePinch& p) { p.rightMove({mouse.x, mouse.y - 100}); });
  EXPECT_FLOAT_EQ(c.desiredDistance, 70);
  frame([&](MousePinch& p) {
    p.wheel(mouse, 3, now);  // the wheel waits while the drag holds the fingers
    p.rightUp();
  });
  frame();
  EXPECT_EQ(input().touchCount(), 0);
  EXPECT_FLOAT_EQ(c.desiredDistance, 70);
}

TEST_F(MousePinchTest, NoPinchBeginsOverAControl) {
  OrbitCamera& c = camera(60);
  SceneObject& canvas = scene().createObject("Canvas", nullptr, true);
  canvas.addComponent<Canvas>();
  SceneObject& panel = scene().createObject("Panel", &canvas, true);
  panel.rectTransform()->setAnchors({0, 0}, {0, 0});
  panel.rectTransform()->setSizeDelta({100, 100});
  panel.rectTransform()->setAnchoredPosition({100, 100});
  panel.addComponent<Image>();
  frame();
  for (Vec2 at : {Vec2{100, 100}, Vec2{180, 100}})  // the mouse on it; a finger would be
    frame([&](MousePinch& p) {
      p.wheel(at, 1, now);
      p.rightDown(at);
    });
  EXPECT_EQ(input().touchCount(), 0);
  EXPECT_FLOAT_EQ(c.desiredDistance, 60);
  frame([&](MousePinch& p) { p.wheel({400, 400}, 1, now); });  // clear of it
  EXPECT_LT(c.desiredDistance, 60);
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
