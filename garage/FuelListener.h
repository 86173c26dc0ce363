#pragma once
#include "platform/component_type.h"

namespace snow {

class RewardedAd;
class VehicleController;

/// In a map: warns when the tank runs low and, once it is empty, shows the controls that
/// offer a rewarded video for fuel.
class FuelListener : public Component {
 public:
  /// The scene's vehicle controller, found on the first frame.
  Ref<VehicleController> _car;
  Ref<SceneObject> _fuelWarning;
  /// The get-fuel controls.
  Ref<SceneObject> _fuelButtons;
  /// The rewarded-ad component; the first in the scene when the content sets none.
  Ref<RewardedAd> _rwd;

  /// The get-fuel control that asks for a video again (after a failed load).
  void tryRequest();
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<FuelListener>& b);

  /// Units: below these the warning, and the get-fuel controls, show.
  static constexpr float kWarnBelow = 25;
  static constexpr float kOfferBelow = 1;
};

}  // namespace snow
