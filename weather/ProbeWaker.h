#pragma once
#include "platform/component_type.h"
#include "platform/render/reflection_probe.h"

namespace snow {

/// Fades its object's reflection probe out before a re-render and back in after it, over one
/// second of game time each; idle (disabled) between fades.
class ProbeWaker : public Component {
 public:
  /// The reflection probe on this object, found on the first frame.
  Ref<ReflectionProbe> _probe;
  /// The probe's current intensity, 0..1.
  float _lerper = 0;
  /// True while fading out.
  bool sleep = false;

  /// Fades the probe in from 0 to 1.
  void WakeMe();
  /// Fades the probe out from 1 to 0.
  void SleepMe();

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<ProbeWaker>& b);
};

}  // namespace snow
