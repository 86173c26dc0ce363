#pragma once
#include "platform/component_type.h"

namespace snow {

/// A vehicle's snow-cover mesh: grows from flat to full height over a minute when snow
/// starts (shrinks when not), as its local y scale; off once it is there.
class SnowOnCar : public Component {
 public:
  /// true: the cover grows; false: it shrinks.
  bool Snow = false;
  /// Current cover height, 0..1.
  float Scaler = 0;

  /// Seconds of game time for a full grow or shrink.
  static constexpr float kSeconds = 60;

  void onFrame() override;
  static void describe(ClassBuilder<SnowOnCar>& b);
};

}  // namespace snow
