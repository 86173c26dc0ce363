#pragma once
#include "platform/component_type.h"

namespace snow {

class FollowCamera;
class Settings;

/// Switches between the follow camera outside and the eye point in the cab.
class CameraToggle : public Component {
 public:
  /// The simple interior, seen from outside.
  Ref<SceneObject> LowpolyInterrior;
  /// Hide the simple interior by scaling it to nothing instead of deactivating it.
  bool justSteer = false;
  /// The detailed cockpit, active only in the cab view.
  Ref<SceneObject> HighpolyInterrior;
  /// The first follow camera in the scene, found on the first frame; enabled means outside.
  Ref<FollowCamera> _cam;
  /// The eye point in the cab.
  Ref<Transform> InCamPos;
  /// Handed over by the boarding logic.
  Ref<Settings> _set;

  /// deg: the cab view's field of view.
  static constexpr float kCabFieldOfView = 45;

  void ToggleCamera();
  /// The cab view is on.
  bool inside() const;

  static void describe(ClassBuilder<CameraToggle>& b);
  void onFirstFrame() override;
};

}  // namespace snow
