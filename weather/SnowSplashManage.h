#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

class VehicleController;

/// A vehicle's snow cover: drives "_Snow" (0 clean, 1 covered) on its body materials and its
/// wheel material. The wheels gather snow as the vehicle drives; the body does too in clear
/// weather, up to `snowingLimit`, and covers fully in 20 s of snowfall. Off once both covers
/// are at their bounds; the covers never decrease.
class SnowSplashManage : public Component {
 public:
  Ref<Material> _body;
  /// The material of the wheel model in use; replaced by ApplyWheel.
  Ref<Material> _wheels;
  /// Further body materials that follow the body's cover.
  std::vector<Ref<Material>> _alternates;
  /// It is snowing (set by startSnow, never cleared).
  bool snowing = false;
  /// Supplies the speed and the maximum speed (km/h).
  Ref<VehicleController> _car;
  /// The highest body cover driving reaches in clear weather, 0..1.
  float snowingLimit = 0.3f;
  /// Current body cover, 0..1.
  float _bodyCount = 0;
  /// Current wheel cover, 0..1.
  float _wheelCount = 0;

  /// Seconds of snowfall that cover a body fully.
  static constexpr float kSnowfallSeconds = 20;

  /// It snows from now on: the body covers fully over kSnowfallSeconds.
  void startSnow();
  /// Makes `wheel` the wheel material and shows it clean; the wheel cover is kept, so the next
  /// frame the component runs puts it on the new wheels.
  void ApplyWheel(Material& wheel);

  void onFirstFrame() override;
  void onFrame() override;
  void onDestroyed() override;
  static void describe(ClassBuilder<SnowSplashManage>& b);

 private:
  /// "_Snow" on `_body` and every one of `_alternates`.
  void setBody(float cover);
};

}  // namespace snow
