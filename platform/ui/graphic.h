#pragma once
#include "platform/component_type.h"

namespace snow {

/// Anything drawn on a canvas; with `raycastTarget` it also catches the pointer.
class Graphic : public Component, public UserInterfacePart {
 public:
  Color color;
  bool raycastTarget = true;
  /// Multiplies `color` when drawn: a control's state (pressed, disabled) shows through it, so
  /// the colour content and code set stays as they set it.
  Color tint{1, 1, 1, 1};
  /// What is drawn: `color` times `tint`, each channel at most 1.
  Color shownColor() const {
    return {std::min(color.r * tint.r, 1.0f), std::min(color.g * tint.g, 1.0f), std::min(color.b * tint.b, 1.0f),
            std::min(color.a * tint.a, 1.0f)};
  }

  template <class C>
  static void describeGraphic(ClassBuilder<C>& b) {
    b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace snow
