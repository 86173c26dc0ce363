/*
 * Places child rectangles in a grid, working out each cell from the child's rank among those that
 * take part.
 */
#include "platform/ui/grid_layout.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace snow {

void GridLayoutGroup::describe(ClassBuilder<GridLayoutGroup>& b) {
  b.field("cellSize", &GridLayoutGroup::cellSize)
      .field("spacing", &GridLayoutGroup::spacing)
      .field("padding", &GridLayoutGroup::padding)
      .field("columns", &GridLayoutGroup::columns, rule::minimum(1));
}

void GridLayoutGroup::onAfterFrame() {
  // Code can set columns below 1; this keeps the division below valid.
  int cols = std::max(1, columns);
  int i = 0;
  for (Transform* t : transform().children()) {
    SceneObject& o = t->sceneObject();
    RectTransform* r = o.rectTransform();
    // A skipped child does not advance i, so the ones after it close the gap.
    if (!r || !o.activeSelf() || o.isDestroyed()) continue;
    const int column = i % cols, row = i / cols;
    // With the default sizes and 2 columns, i = 3 is column 1, row 1, placed at (310, -110); y is
    // negative because rows run down from the top.
    Vec2 at{padding.x + static_cast<float>(column) * (cellSize.x + spacing.x),
            -(padding.y + static_cast<float>(row) * (cellSize.y + spacing.y))};
    // Only what changed is written, so a settled list leaves the layout alone.
    if (r->anchorMin() != Vec2{0, 1} || r->anchorMax() != Vec2{0, 1}) r->setAnchors({0, 1}, {0, 1});
    if (r->pivot() != Vec2{0, 1}) r->setPivot({0, 1});
    if (r->sizeDelta() != cellSize) r->setSizeDelta(cellSize);
    if (r->anchoredPosition() != at) r->setAnchoredPosition(at);
    ++i;
  }
}

}  // namespace snow
