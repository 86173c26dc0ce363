#pragma once
#include "platform/component_type.h"

namespace snow {

class Image;

/// The pedal hint: a fill that sweeps over the gas pedal now and then, and a slow breathing
/// glow on the brake.
class GasAnimatiion : public Component {
 public:
  Ref<Image> _gas;
  /// s left of the pause.
  float timer = 0;
  bool _animed = false;
  Ref<Image> brakePulsar;
  /// 0..1, the brake glow's opacity.
  float brakePulse = 0;

  void onFirstFrame() override { timer = kFirstPause; }
  void onFrame() override;
  static void describe(ClassBuilder<GasAnimatiion>& b);

  static constexpr float kFirstPause = 5;
  /// Fill share per second.
  static constexpr float kRate = 2;
  /// Whole seconds of the pause when full: from the first to the last.
  static constexpr int kPauseMin = 5, kPauseMax = 9;
  /// s of game time for the glow's rise (and again for its fall).
  static constexpr float kPulseSeconds = 5;
};

}  // namespace snow
