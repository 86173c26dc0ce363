#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// One indicator of the drive display: shown in a colour, then fading out over six seconds.
class CarUIElement : public Component {
 public:
  Ref<Image> _me;
  Color _mc;

  void wake(Color c);
  void onFrame() override;
  static void describe(ClassBuilder<CarUIElement>& b);
};

/// The drive display: which direction is engaged and which axles are driven.
class CarUIPool : public Component {
 public:
  Color forward, backward, empty;
  Ref<CarUIElement> FrontAxle;
  Ref<CarUIElement> BackAxle;
  /// One per extra rear axle.
  std::vector<Ref<CarUIElement>> extras;
  /// The direction arrow.
  Ref<CarUIElement> directionUI;

  void WakeElements(int direction, int column);
  static void describe(ClassBuilder<CarUIPool>& b);
};

}  // namespace snow
