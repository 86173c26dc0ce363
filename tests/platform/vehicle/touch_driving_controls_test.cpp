// The on-screen driving controls, driven through pointer and key input like a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "platform/vehicle/vehicle_simulation.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Puts a wheelless truck, three control panels, five press-and-hold buttons and a steering wheel
// into a scene and works them by pointer, key, gamepad and tilt input. Input passes through the
// controls component into the vehicle's simulation, and the outcome is read back from there.
// Steering and pedals approach their target gradually, so tests run many frames before checking a
// final value. Which panel is on screen follows the vehicle's steering mode, so a test of the
// wheel or of tilt sets the mode first.
class DrivingControlsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A body without wheels is enough: the simulation applies its inputs each physics step.
    SceneObject& truck = scene().createObject("Truck");
    Rigidbody& body = truck.addComponent<Rigidbody>();
    // Nothing holds the body up, so gravity would make it fall throughout the tests.
    body.setUseGravity(false);
    vehicle = &truck.addComponent<VehicleSimulation>();
    vehicle->direction = 1;

    canvas = &scene().createObject("Canvas", nullptr, true);
    canvas->addComponent<Canvas>();
    buttons = &panel("Buttons");
    wheelPanel = &panel("Wheel");
    tiltPanel = &panel("Tilt");
    // The controls find the vehicle themselves.
    controls = &scene().createObject("Controls").addComponent<TouchDrivingControls>();
    controls->buttonsPanel = buttons;
    controls->wheelPanel = wheelPanel;
    controls->tiltPanel = tiltPanel;

    // The pedals bind to operations of the controls component, which must therefore exist by now,
    // and they are children of the buttons panel, so they hide with it.
    pedal("Gas", {1700, 150}, "GasDown", "GasUp");
    pedal("Brake", {1500, 150}, "BrakeDown", "BrakeUp");
    pedal("Left", {150, 150}, "LeftDown", "LeftUp");
    pedal("Right", {350, 150}, "RightDown", "RightUp");
    pedal("Handbrake", {1500, 400}, "HandbrakeDown", "HandbrakeUp");

    SceneObject& w = widget("SteeringWheel", wheelCenter, {300, 300}, *wheelPanel);
    wheel = &w.addComponent<SteeringWheelControl>();
    runFrames(1);
  }

  SceneObject& panel(const char* name) {
    SceneObject& p = scene().createObject(name, canvas, true);
    // Anchored to all four sides with no size difference, so it fills the canvas and its children
    // keep canvas coordinates.
    p.rectTransform()->setAnchors({0, 0}, {1, 1});
    p.rectTransform()->setSizeDelta({0, 0});
    return p;
  }
  SceneObject& widget(const char* name, Vec2 at, Vec2 size, SceneObject& parent) {
    SceneObject& o = scene().createObject(name, &parent, true);
    o.rectTransform()->setAnchors({0, 0}, {0, 0});
    o.rectTransform()->setSizeDelta(size);
    o.rectTransform()->setAnchoredPosition(at);
    o.addComponent<Image>();
    return o;
  }
  /// An image whose event trigger calls the controls' operations on press and release.
  void pedal(const char* name, Vec2 at, const char* down, const char* up) {
    SceneObject& o = widget(name, at, {120, 160}, *buttons);
    EventTrigger& t = o.addComponent<EventTrigger>();
    // Down and up are separate operations: the control counts as held from one to the other.
    t.pointerDown.calls.push_back({Ref<Component>(controls), controls->type().operation(down), {}});
    t.pointerUp.calls.push_back({Ref<Component>(controls), controls->type().operation(up), {}});
  }

  Vec2 wheelCenter{960, 300};
  VehicleSimulation* vehicle = nullptr;
  TouchDrivingControls* controls = nullptr;
  SteeringWheelControl* wheel = nullptr;
  SceneObject *canvas = nullptr, *buttons = nullptr, *wheelPanel = nullptr, *tiltPanel = nullptr;
};

struct ControlCase {
  const char* name;
  /// Screen point of the control to hold, or empty for a key.
  Vec2 press;
  // Null for a pointer case; otherwise it decides the input and press is ignored.
  const char* key;
  /// What the vehicle reads back: 1 or -1 when held, 0 when let go.
  std::function<float(const VehicleSimulation&)> reading;
  float held;
  /// Pedals and steering move gradually; the handbrake is on or off.
  bool gradual = true;
};

float throttle(const VehicleSimulation& v) { return v.throttleInput(); }
float brake(const VehicleSimulation& v) { return v.brakeInput(); }
float steer(const VehicleSimulation& v) { return v.steeringInput(); }
// Turned into a number so that the same checks serve the on-off handbrake.
float handbrake(const VehicleSimulation& v) { return v.handbrakeInput() ? 1.0f : 0.0f; }

class HoldControlTest : public DrivingControlsTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(HoldControlTest, HoldingAControlMovesItsInputAndLettingGoReturnsIt) {
  const ControlCase& c = GetParam();
  Input& in = engine->input();
  if (c.key) in.queueKeyDown(c.key);
  else in.queuePointerDown(3, c.press);
  runFrames(2);
  // Multiplying by held makes both directions positive: a left steer of -0.2 times -1 is 0.2.
  float early = c.reading(*vehicle) * c.held;
  // Two frames in, a gradual input has started but is under half way; the handbrake is already
  // fully on.
  if (c.gradual) {
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f);
  } else {
    EXPECT_EQ(early, 1.0f);
  }
  runFrames(60);
  EXPECT_FLOAT_EQ(c.reading(*vehicle), c.held);
  if (c.key) in.queueKeyUp(c.key);
  else in.queuePointerUp(3, c.press);
  runFrames(60);
  EXPECT_FLOAT_EQ(c.reading(*vehicle), 0.0f);
}

// The name of each case becomes part of the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Controls, HoldControlTest,
    ::testing::Values(ControlCase{"GasPedal", {1700, 150}, nullptr, throttle, 1},
                      ControlCase{"BrakePedal", {1500, 150}, nullptr, brake, 1},
                      ControlCase{"LeftArrow", {150, 150}, nullptr, steer, -1},
                      ControlCase{"RightArrow", {350, 150}, nullptr, steer, 1},
                      ControlCase{"HandbrakeButton", {1500, 400}, nullptr, handbrake, 1, false},
                      ControlCase{"KeyUp", {}, "Up", throttle, 1}, ControlCase{"KeyW", {}, "W", throttle, 1},
                      ControlCase{"KeyDown", {}, "Down", brake, 1}, ControlCase{"KeyS", {}, "S", brake, 1},
                      ControlCase{"KeyLeft", {}, "Left", steer, -1}, ControlCase{"KeyA", {}, "A", steer, -1},
                      ControlCase{"KeyRight", {}, "Right", steer, 1}, ControlCase{"KeyD", {}, "D", steer, 1},
                      ControlCase{"KeySpace", {}, "Space", handbrake, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrivingControlsTest, AGamepadSteersWithTheLeftStickAndDrivesOnTheTriggers) {
  Input& in = engine->input();
  in.setGamepadAxis("leftx", -1);
  // The first 0.15 of the trigger does nothing and the rest is stretched to the full range: (0.5 -
  // 0.15) / 0.85 is about 0.41.
  in.setGamepadAxis("righttrigger", 0.5f);
  in.queueGamepadButton("a", true);
  runFrames(90);
  EXPECT_FLOAT_EQ(steer(*vehicle), -1);
  // A trigger half down is half the throttle, not all of it.
  EXPECT_NEAR(throttle(*vehicle), (0.5f - 0.15f) / 0.85f, 1e-4);
  EXPECT_EQ(handbrake(*vehicle), 1);
  in.setGamepadAxis("leftx", 0.05f);  // a stick at rest, not quite centred
  in.setGamepadAxis("righttrigger", 0);
  in.setGamepadAxis("lefttrigger", 1);
  in.queueGamepadButton("a", false);
  runFrames(90);
  EXPECT_FLOAT_EQ(steer(*vehicle), 0);
  EXPECT_FLOAT_EQ(throttle(*vehicle), 0);
  EXPECT_FLOAT_EQ(brake(*vehicle), 1);
  EXPECT_EQ(handbrake(*vehicle), 0);
}

TEST_F(DrivingControlsTest, GasAndSteeringWithTwoFingersAtOnce) {
  Input& in = engine->input();
  in.queuePointerDown(1, {1700, 150});
  in.queuePointerDown(2, {350, 150});
  runFrames(60);
  EXPECT_FLOAT_EQ(vehicle->throttleInput(), 1.0f);
  EXPECT_FLOAT_EQ(vehicle->steeringInput(), 1.0f);
  in.queuePointerUp(2, {350, 150});
  runFrames(60);
  EXPECT_FLOAT_EQ(vehicle->throttleInput(), 1.0f);
  EXPECT_FLOAT_EQ(vehicle->steeringInput(), 0.0f);
}

TEST_F(DrivingControlsTest, OnlyThePanelOfTheSteeringModeIsShown) {
  struct Mode {
    SteeringMode mode;
    SceneObject* shown;
  };
  for (Mode m : {Mode{SteeringMode::SteeringWheel, wheelPanel}, Mode{SteeringMode::Tilt, tiltPanel},
                 Mode{SteeringMode::TouchButtons, buttons}}) {
    vehicle->steeringMode = m.mode;
    runFrames(1);
    // All three panels are checked each time, so one left over from the previous mode is caught
    // too.
    for (SceneObject* p : {buttons, wheelPanel, tiltPanel})
      EXPECT_EQ(p->activeSelf(), p == m.shown) << p->name << " in mode " << static_cast<int>(m.mode);
  }
}

TEST_F(DrivingControlsTest, TheSteeringWheelTurnsWithTheDragAndSpringsBack) {
  // The wheel's panel has to be showing before it can take a press, hence the frame after the
  // change.
  vehicle->steeringMode = SteeringMode::SteeringWheel;
  runFrames(1);
  Input& in = engine->input();
  // From the top of the wheel a quarter turn clockwise, in small steps, to its right side.
  const float r = 120;
  // 120 from the centre stays on the wheel, whose half size is 150.
  in.queuePointerDown(4, wheelCenter + Vec2{0, r});
  runFrames(1);
  // The finger's direction counts down from 90 degrees: step 10 gives 80, step 90 gives 0, the
  // right side. Small steps keep the sense of rotation clear.
  for (int deg = 10; deg <= 90; deg += 10) {
    float a = (90.0f - static_cast<float>(deg)) * kDeg2Rad;
    in.queuePointerMove(4, wheelCenter + Vec2{std::cos(a), std::sin(a)} * r);
    runFrames(1);
  }
  EXPECT_NEAR(wheel->angle(), 90.0f, 0.5f);
  EXPECT_NEAR(wheel->steering(), 90.0f / wheel->maxAngle, 1e-3f);
  // The wheel turns with the finger at once; the vehicle's steering input catches up over these
  // frames.
  runFrames(60);
  EXPECT_NEAR(vehicle->steeringInput(), wheel->steering(), 1e-3f);
  // Shown turned clockwise.
  EXPECT_NEAR(wheel->transform().localEulerAngles().z, 270.0f, 0.5f);

  // Dragging on past the stop holds it at full lock.
  for (int deg = 100; deg <= 360 + 90; deg += 10) {
    // Goes on to 450 degrees: a full circle past the right side, ending there again, which is
    // where the finger is lifted.
    float a = (90.0f - static_cast<float>(deg)) * kDeg2Rad;
    in.queuePointerMove(4, wheelCenter + Vec2{std::cos(a), std::sin(a)} * r);
    runFrames(1);
  }
  EXPECT_FLOAT_EQ(wheel->angle(), wheel->maxAngle);
  EXPECT_FLOAT_EQ(wheel->steering(), 1.0f);

  in.queuePointerUp(4, wheelCenter + Vec2{r, 0});
  runFrames(90);
  EXPECT_EQ(wheel->angle(), 0.0f);
  EXPECT_FLOAT_EQ(vehicle->steeringInput(), 0.0f);
}

TEST_F(DrivingControlsTest, TiltSteersPastASmallDeadZone) {
  vehicle->steeringMode = SteeringMode::Tilt;
  struct Tilt {
    float axis, steering;
  };
  float dead = controls->tiltDeadZone;
  // 0.03 lies inside the dead zone. Beyond it the rest is rescaled so that steering starts from 0
  // and still reaches 1; with a dead zone of 0.1, -0.5 would give -0.4 / 0.9 = -0.44. A tilt of -4
  // is held at -1.
  for (Tilt t : {Tilt{0.03f, 0}, Tilt{-0.5f, -(0.5f - dead) / (1 - dead)}, Tilt{1, 1}, Tilt{-4, -1}}) {
    engine->input().setAxis("tilt", t.axis);
    runFrames(60);
    EXPECT_NEAR(vehicle->steeringInput(), t.steering, 1e-4f) << "tilt " << t.axis;
  }
  // The arrows of the button mode do nothing here.
  engine->input().setAxis("tilt", 0);
  controls->rightDown();
  runFrames(60);
  EXPECT_EQ(vehicle->steeringInput(), 0.0f);
}

TEST_F(DrivingControlsTest, HidingTheControlsLetsGoOfEverything) {
  engine->input().queuePointerDown(1, {1700, 150});
  runFrames(60);
  ASSERT_FLOAT_EQ(vehicle->throttleInput(), 1.0f);
  controls->sceneObject().setActive(false);
  // Two frames are enough: hiding drops the input at once instead of easing it back.
  runFrames(2);
  EXPECT_EQ(vehicle->throttleInput(), 0.0f);
  // Finger 1 was never lifted, yet showing the controls again must not bring its press back.
  controls->sceneObject().setActive(true);
  runFrames(60);
  EXPECT_EQ(vehicle->throttleInput(), 0.0f);  // the press went with the hiding
}

}  // namespace
}  // namespace snow::test
