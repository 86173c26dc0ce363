#pragma once
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// An animated download bar with its caption. Something else (the scene) drives `progress`.
class LoaderBarImageController : public Component {
 public:
  /// 0 to 1; clamped here, never set here otherwise.
  float progress = 0;
  Ref<Image> FillBar;
  Ref<RawImage> Stripe;
  Ref<RectTransform> _rt;
  Ref<RectTransform> _knob;
  /// Texture widths per second.
  float stripeSpeed = 1;
  float stripeSlider = 0;
  float knobpos = 0;
  Ref<Text> loaderInfo;
  Ref<Text> downloadingText;
  Color myc;

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<LoaderBarImageController>& b);

  static constexpr float kBarWidth = 468, kBarHeight = 87, kKnobMin = 50, kKnobMax = 415;
};

}  // namespace snow
