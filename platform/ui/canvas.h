#pragma once
#include "platform/component_type.h"

namespace snow {

/// Root of a screen-space user interface. With a reference resolution it scales to the screen.
class Canvas : public Component, public UserInterfacePart {
 public:
  int sortingOrder = 0;
  /// Pixels the layout was made for; (0, 0) lays out in screen pixels.
  Vec2 referenceResolution{0, 0};
  /// 0 matches the screen's width, 1 its height.
  float matchWidthOrHeight = 0.5f;
  static void describe(ClassBuilder<Canvas>& b);
  /// Scale and size to the screen (engine, each frame); does nothing when they already fit.
  void layOut(Vec2 screen);
  /// Times layOut changed anything.
  int layoutCount() const { return layouts_; }

 private:
  int layouts_ = 0;
};

}  // namespace snow
