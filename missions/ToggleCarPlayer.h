#pragma once
#include "platform/component_type.h"

namespace snow {

class CameraToggle;
class DoorScript;
class InputActions;
class JoystickUI;
class Settings;
class VehicleController;

/// Declares the boarding keys: "Camera" (C) and "GetOut" (E) while driving, "GetIn" (E) on
/// foot. Buttons take them as shortcuts, so a key presses the same button a finger does.
void declareBoardingInput(InputActions& actions);

/// Getting out of the vehicle and back in: the door, the controls, the cameras and the walker.
class ToggleCarPlayer : public Component {
 public:
  /// The walking character.
  Ref<SceneObject> Player;
  /// The controller of the object tagged "Player", found on the first frame.
  Ref<VehicleController> _playerCar;
  /// Where the walker steps out, facing its heading; found on the first frame as the object
  /// named "DropPos".
  Ref<Transform> PlayerDropPos;
  /// The vehicle's camera rig; empty: the player vehicle's follow camera's object.
  Ref<SceneObject> CarCamRig;
  /// The driving controls and the on-foot controls.
  Ref<SceneObject> InCarUI, OutUI;
  Ref<JoystickUI> _joy;
  /// The gear-knob panel.
  Ref<SceneObject> _shift;
  /// The root of the rope simulation of the crane and hook.
  Ref<SceneObject> RopePhys;
  /// The crane (its hook body "_Hook" and the hook's home "Origin"); may be unset.
  Ref<Component> _crane;
  /// Set when the player got out from the cab view; never cleared in the level.
  bool wasIn = false;
  Ref<Settings> _set;

  /// m above the drop point the walker may step out onto ground.
  static constexpr float kStepOutReach = 1.5f;

  /// The get-in/get-out button: opens or shuts the player vehicle's driver door.
  void TogglePlayer();
  /// Called by the door once it is fully open.
  void GetOut();
  /// Called by the door as it starts to shut.
  void GetIn();

  static void describe(ClassBuilder<ToggleCarPlayer>& b);
  void onFirstFrame() override;

 private:
  CameraToggle& cameraToggle();
  DoorScript& door();
  /// Every reference the two steps use, or the error that names the first one missing.
  void requireAll(bool out);
  /// The drop point, lifted onto the ground above it when it lies under a slope.
  Vec3 groundAt(Vec3 drop) const;
  /// The crane's hook is home: the rope may rest.
  bool hookHome() const;
  Ref<CameraToggle> camera_;
  Ref<DoorScript> door_;
};

}  // namespace snow
