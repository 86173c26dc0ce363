#pragma once
#include "platform/component_type.h"

namespace snow {

class Image;

/// The direction hint on the knob: a quick fill sweep with a short rest when full.
class DirectonAnimation : public Component {
 public:
  Ref<Image> _gas;
  /// s left of the pause.
  float timer = 0;
  bool _animed = false;

  void onFirstFrame() override { timer = kPause; }
  void onFrame() override;
  static void describe(ClassBuilder<DirectonAnimation>& b);

  static constexpr float kPause = 0.5f;
  /// Fill share per second.
  static constexpr float kRate = 4;
};

}  // namespace snow
