#pragma once
#include "platform/component_type.h"

namespace snow {

class RawImage;

/// Scrolls a raw image's texture rectangle, on real time: it runs on while the game is paused.
class RawStripSlider : public Component {
 public:
  Ref<RawImage> _mapstrip;
  /// The rectangle's position, texture units.
  float recter = 0, rectey = 0;
  /// Texture units per second.
  float speedx = 0.1f, speedy = 0;

  void onFrame() override;
  static void describe(ClassBuilder<RawStripSlider>& b);
};

}  // namespace snow
