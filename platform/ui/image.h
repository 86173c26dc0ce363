#pragma once
#include "platform/asset.h"
#include "platform/ui/graphic.h"

namespace snow {

/// A picture or flat colour; filled images show only part of themselves (bars, gauges).
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Ref<Sprite> sprite;
  Type imageType = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  /// Local units of its corners' rounding (panels, buttons); a partly filled image stays square.
  float cornerRadius = 0;

  /// 0 to 1; always kept in that range.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = clamp01(f); }

  void addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const override;
  static void describe(ClassBuilder<Image>& b);

 private:
  float fillAmount_ = 1;
};

}  // namespace snow
