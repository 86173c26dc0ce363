#pragma once
#include "platform/component_type.h"

namespace snow {

/// Anything drawn on a canvas; with `raycastTarget` it also catches the pointer.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  template <class C>
  static void describeGraphic(ClassBuilder<C>& b) {
    b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace snow
