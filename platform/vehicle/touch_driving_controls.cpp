#include "platform/vehicle/touch_driving_controls.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/vehicle_simulation.h"

namespace snow {
namespace {

using K = InputSource::Kind;
// Keyboard for the desktop, SDL's game controller layout for a gamepad: left stick steers,
// triggers are gas and brake, A is the handbrake.
constexpr InputSource kSteer[] = {
    {K::Key, "Right", 1}, {K::Key, "D", 1}, {K::Key, "Left", -1}, {K::Key, "A", -1}, {K::GamepadAxis, "leftx", 1}};
constexpr InputSource kGas[] = {{K::Key, "Up", 1}, {K::Key, "W", 1}, {K::GamepadAxis, "righttrigger", 1}};
constexpr InputSource kBrake[] = {{K::Key, "Down", 1}, {K::Key, "S", 1}, {K::GamepadAxis, "lefttrigger", 1}};
constexpr InputSource kHandbrake[] = {{K::Key, "Space", 1}, {K::GamepadButton, "a", 1}};
constexpr InputAction kDriving[] = {
    {"Steer", "steer left and right", kSteer, InputContext::Driving},
    {"Gas", "accelerate", kGas, InputContext::Driving},
    {"Brake", "brake", kBrake, InputContext::Driving},
    {"Handbrake", "handbrake, while held", kHandbrake, InputContext::Driving},
};

}  // namespace

void declareDrivingInput(InputActions& actions) {
  for (const InputAction& a : kDriving) actions.declare(a);
}

void TouchDrivingControls::describe(ClassBuilder<TouchDrivingControls>& b) {
  b.field("vehicle", &TouchDrivingControls::vehicle)
      .field("buttonsPanel", &TouchDrivingControls::buttonsPanel)
      .field("wheelPanel", &TouchDrivingControls::wheelPanel)
      .field("tiltPanel", &TouchDrivingControls::tiltPanel)
      .field("steeringWheel", &TouchDrivingControls::steeringWheel)
      .field("steerSpeed", &TouchDrivingControls::steerSpeed)
      .field("throttleSpeed", &TouchDrivingControls::throttleSpeed)
      .field("brakeSpeed", &TouchDrivingControls::brakeSpeed)
      .field("tiltDeadZone", &TouchDrivingControls::tiltDeadZone)
      .operation("GasDown", &TouchDrivingControls::gasDown)
      .operation("GasUp", &TouchDrivingControls::gasUp)
      .operation("BrakeDown", &TouchDrivingControls::brakeDown)
      .operation("BrakeUp", &TouchDrivingControls::brakeUp)
      .operation("LeftDown", &TouchDrivingControls::leftDown)
      .operation("LeftUp", &TouchDrivingControls::leftUp)
      .operation("RightDown", &TouchDrivingControls::rightDown)
      .operation("RightUp", &TouchDrivingControls::rightUp)
      .operation("HandbrakeDown", &TouchDrivingControls::handbrakeDown)
      .operation("HandbrakeUp", &TouchDrivingControls::handbrakeUp)
      .value("throttle", [](const TouchDrivingControls& c) { return c.throttle(); })
      .value("brake", [](const TouchDrivingControls& c) { return c.brake(); })
      .value("steering", [](const TouchDrivingControls& c) { return c.steering(); });
}

// The controls stand for the player at the wheel: while they run, the driving keys are live.
void TouchDrivingControls::onActivate() { engine().input().setContext(InputContext::Driving); }

void TouchDrivingControls::onFirstFrame() {
  // A vehicle assigned beforehand is kept; the scene is searched just this once, not again in
  // onFrame.
  if (!vehicle) vehicle = scene().findFirst<VehicleSimulation>();
  if (!steeringWheel)
    if (SceneObject* p = wheelPanel.get()) steeringWheel = p->getComponentInChildren<SteeringWheelControl>(true);
}

void TouchDrivingControls::showPanels(int mode) {
  auto show = [](const Ref<SceneObject>& panel, bool on) {
    // setActive is called only on a change, since this runs every frame. A mode that matches no
    // panel hides all three.
    if (SceneObject* p = panel.get(); p && p->activeSelf() != on) p->setActive(on);
  };
  show(buttonsPanel, mode == static_cast<int>(SteeringMode::TouchButtons));
  show(wheelPanel, mode == static_cast<int>(SteeringMode::SteeringWheel));
  show(tiltPanel, mode == static_cast<int>(SteeringMode::Tilt));
}

float TouchDrivingControls::steeringTarget(int mode) const {
  const Input& in = engine().input();
  // Keys and a gamepad's stick steer in every mode, so a desktop player never depends on the
  // touch layout.
  if (in.actionInUse("Steer")) return in.action("Steer");
  switch (static_cast<SteeringMode>(mode)) {
    // Both arrows held cancel out to 0.
    case SteeringMode::TouchButtons: return (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    case SteeringMode::SteeringWheel: return steeringWheel ? steeringWheel->steering() : 0.0f;
    case SteeringMode::Tilt: {
      float t = in.axis("tilt");
      // The 0.99 cap keeps the divisor below above zero.
      float dead = std::clamp(std::isfinite(tiltDeadZone) ? tiltDeadZone : 0.0f, 0.0f, 0.99f);
      // With a dead zone of 0.05, a tilt of 0.525 gives 0.475 / 0.95 = 0.5, and steering grows
      // from 0 at the edge without a step.
      if (std::fabs(t) <= dead) return 0;
      // Full lock still at full tilt: the dead zone is taken off, not cut out.
      return std::copysign((std::fabs(t) - dead) / (1.0f - dead), t);
    }
  }
  return 0;
}

void TouchDrivingControls::onFrame() {
  VehicleSimulation* v = vehicle.get();
  if (!v) return;
  int mode = static_cast<int>(v->steeringMode);
  showPanels(mode);

  const Input& in = engine().input();
  // Pedals are analogue on a gamepad's triggers; keys and touch press them fully.
  float gas = std::max(gas_ ? 1.0f : 0.0f, in.action("Gas"));
  float brake = std::max(brake_ ? 1.0f : 0.0f, in.action("Brake"));
  // The handbrake is on or off, so it skips the smoothing the other inputs get.
  bool handbrake = handbrake_ || in.action("Handbrake") > 0;
  // Controls answer in real time, whatever the game's time scale.
  float dt = time().unscaledDeltaTime();
  // A negative or non-finite speed becomes 0, which freezes that input where it is.
  auto rate = [](float perSecond) { return std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f; };
  // At the default 2.5 per second, a full press takes 0.4 s to reach full throttle.
  throttle_ = moveTowards(throttle_, gas, rate(throttleSpeed) * dt);
  brakeOut_ = moveTowards(brakeOut_, brake, rate(brakeSpeed) * dt);
  // The on-screen wheel and tilt pass through this smoothing too, so a quick turn reaches the
  // vehicle at steerSpeed.
  steer_ = moveTowards(steer_, steeringTarget(mode), rate(steerSpeed) * dt);

  v->setThrottle(throttle_);
  v->setBrake(brakeOut_);
  v->setSteering(steer_);
  v->setHandbrake(handbrake);
}

void TouchDrivingControls::onDeactivate() {
  if (engine().input().context() == InputContext::Driving) engine().input().setContext(InputContext::Menu);
  // A finger lifted while the controls were hidden never sends its release.
  gas_ = brake_ = left_ = right_ = handbrake_ = false;
  throttle_ = brakeOut_ = steer_ = 0;
  if (VehicleSimulation* v = vehicle.get()) {
    v->setThrottle(0);
    v->setBrake(0);
    v->setSteering(0);
    v->setHandbrake(false);
  }
}

}  // namespace snow
