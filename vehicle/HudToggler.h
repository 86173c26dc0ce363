#pragma once
#include "platform/component_type.h"

namespace snow {

class ScreenParaziter;

/// Slides the HUD bar in and out; shown for 20 s unless opened to stay.
class HudToggler : public Component {
 public:
  /// The bar's vertical anchored position hidden (up) and shown (down).
  float uppos = 0, downpos = 0;
  bool Open = false;
  /// 0 hidden .. 1 shown.
  float Lerper = 0;
  /// Slide share per second.
  float speed = 2;
  Ref<RectTransform> _rt;
  Ref<ScreenParaziter> _sp;
  /// Shown until toggled, not for `kShownSeconds`.
  bool permanent = false;
  /// s shown so far.
  float timer = 0;

  /// Opens a closed bar or closes an open one; `stay` becomes `permanent`.
  void ToggleOpen(bool stay);
  void onFrame() override;
  static void describe(ClassBuilder<HudToggler>& b);

  static constexpr float kShownSeconds = 20;

 private:
  void place(RectTransform& bar) const;
};

}  // namespace snow
