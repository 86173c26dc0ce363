#pragma once
// The on-screen driving controls: pedals and arrows (touch buttons), an on-screen steering
// wheel, or tilting the device, plus the keyboard on the desktop. They feed a VehicleSimulation.
#include "platform/component_type.h"

namespace snow {

class InputActions;
class SceneObject;
class SteeringWheelControl;

/// Declares the driving actions ("Steer", "Gas", "Brake", "Handbrake"), live while driving.
void declareDrivingInput(InputActions& actions);
class VehicleSimulation;

class TouchDrivingControls : public Component {
 public:
  /// Empty: the first vehicle in the scene, found on the first frame.
  Ref<VehicleSimulation> vehicle;
  /// Shown while the vehicle's steering mode is touch buttons, the steering wheel or tilt.
  Ref<SceneObject> buttonsPanel;
  Ref<SceneObject> wheelPanel;
  Ref<SceneObject> tiltPanel;
  /// The wheel of the wheel mode; empty: the first one under `wheelPanel`.
  Ref<SteeringWheelControl> steeringWheel;
  /// Per second: how fast the steering, throttle and brake inputs move towards their targets.
  float steerSpeed = 3;
  float throttleSpeed = 2.5f;
  float brakeSpeed = 6;
  /// Of the -1..1 tilt, the part around level that steers straight ahead.
  float tiltDeadZone = 0.05f;

  // Bound in the content to event triggers on the pedal and arrow images.
  void gasDown() { gas_ = true; }
  void gasUp() { gas_ = false; }
  void brakeDown() { brake_ = true; }
  void brakeUp() { brake_ = false; }
  void leftDown() { left_ = true; }
  void leftUp() { left_ = false; }
  void rightDown() { right_ = true; }
  void rightUp() { right_ = false; }
  void handbrakeDown() { handbrake_ = true; }
  void handbrakeUp() { handbrake_ = false; }

  /// The inputs as last handed to the vehicle: throttle and brake 0..1, steering -1..1.
  float throttle() const { return throttle_; }
  float brake() const { return brakeOut_; }
  float steering() const { return steer_; }

  static void describe(ClassBuilder<TouchDrivingControls>& b);
  void onActivate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onDeactivate() override;

 private:
  void showPanels(int mode);
  float steeringTarget(int mode) const;
  bool gas_ = false, brake_ = false, left_ = false, right_ = false, handbrake_ = false;
  float throttle_ = 0, brakeOut_ = 0, steer_ = 0;
};

}  // namespace snow
