#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

/// On a driven vehicle's root: puts it on the tyre and rim styles chosen in the garage ("_Whl",
/// "_Rim"), as its showroom model showed them. Its wheel models are the children that carry a
/// WheelAlign, and their own children are the rim styles, in the garage's order. A style out of
/// the lists keeps the first.
class WheelStyle : public Component {
 public:
  /// The tyres' material, and its colour in each tyre style.
  Ref<Material> Tyres;
  std::vector<Color> TyreColors;

  void onActivate() override;
  static void describe(ClassBuilder<WheelStyle>& b);
};

}  // namespace snow
