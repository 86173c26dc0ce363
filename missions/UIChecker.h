#pragma once
#include "platform/component_type.h"

namespace snow {

class ShiftSizer;
class VehicleController;

/// Offers the get-out button only below walking pace (7 km/h), and shows the knob panel's
/// usable look with it.
class UIChecker : public Component {
 public:
  /// The controller of the object tagged "Player", found on the first frame.
  Ref<VehicleController> _car;
  Ref<ShiftSizer> _ss;
  Ref<SceneObject> GetOut;
  Ref<SceneObject> TooFast;

  /// km/h: above it the button goes, below it the button comes.
  static constexpr float kWalkingPace = 7;

  static void describe(ClassBuilder<UIChecker>& b);
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace snow
