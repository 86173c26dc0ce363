#pragma once
#include "platform/component_type.h"

namespace snow {

class HudToggler;
class Image;
class Text;
class VehicleController;

/// The HUD bar's gauges: speed, engine-speed needle and fuel, while the bar is open.
class HudManager : public Component {
 public:
  Ref<HudToggler> _ht;
  Ref<Text> _speed;
  Ref<VehicleController> _car;
  Ref<Transform> _rpmNeedle;
  /// deg, the needle's last angle.
  float rpmAngle = 0;
  Ref<Image> FuelUI;

  /// The HUD control: opens the bar to stay, or closes it.
  void ToggleHudBar();
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<HudManager>& b);

  /// deg of the needle at the engine's maximum speed.
  static constexpr float kNeedleSweep = 230;
};

}  // namespace snow
