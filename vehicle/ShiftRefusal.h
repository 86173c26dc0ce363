#pragma once
#include "platform/component_type.h"

namespace snow {

class Text;
class VehicleController;

/// Says why the gear knob refused a shift, under the refusal's own words: how fast the vehicle
/// rolls and how slow it must be. Lives on the refusal's object and speaks while it is shown.
class ShiftRefusal : public Component {
 public:
  Ref<Text> reason;
  /// The first vehicle controller of the scene when unset.
  Ref<VehicleController> vehicle;

  /// The words for a vehicle at `speedKmh`.
  static std::string reasonAt(float speedKmh);
  void onActivate() override { onFrame(); }
  void onFrame() override;
  static void describe(ClassBuilder<ShiftRefusal>& b);
};

}  // namespace snow
