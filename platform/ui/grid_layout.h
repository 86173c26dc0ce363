#pragma once
#include "platform/component_type.h"

namespace snow {

/// Places the active children of its rectangle in rows of cells from the top left, so that a
/// list built at run time (copies of one template) reads as a grid.
class GridLayoutGroup : public Component, public UserInterfacePart {
 public:
  /// Pixels.
  Vec2 cellSize{300, 100};
  Vec2 spacing{10, 10};
  /// Space between the rectangle's top left and the first cell, pixels.
  Vec2 padding{0, 0};
  /// Cells a row.
  int columns = 1;

  void onAfterFrame() override;
  static void describe(ClassBuilder<GridLayoutGroup>& b);
};

}  // namespace snow
