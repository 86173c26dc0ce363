#pragma once
#include "platform/component_type.h"

namespace snow {

class RawImage;

/// The HUD screen's overlay: from opaque black to 65 % each time it is enabled.
class ScreenParaziter : public Component {
 public:
  Ref<RawImage> _ri;
  /// Opacity now, 0..1.
  float _a = 1;

  void onActivate() override { _a = 1; }
  void onFrame() override;
  static void describe(ClassBuilder<ScreenParaziter>& b);

  static constexpr float kRestOpacity = 0.65f;
  /// s of game time for a full opacity step (the fade itself takes 0.35 of it).
  static constexpr float kFadeSeconds = 5;
};

}  // namespace snow
