/*
 * Turns a label into a single text item: its tags are parsed into spans, and its rectangle gives
 * the origin, axes, scale and width.
 */
#include "platform/ui/text.h"

#include <cmath>

namespace snow {

void Text::addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const {
  if (text.empty() || color.a <= 0 || fontSize <= 0) return;
  const float sx = std::fabs(place.scale().x), sy = std::fabs(place.scale().y);
  // A scale near zero on either axis leaves nothing to see, so no item is added.
  if (sx < 1e-6f || sy < 1e-6f) return;
  UiItem item;
  item.kind = UiItem::Kind::Text;
  RichText rich = parseRichText(text);
  // Spans are byte ranges of `shown`, so both must come from the same parse.
  item.text = std::move(rich.shown);
  item.spans = std::move(rich.spans);
  const Vec2 size = place.size(), corner = place.corner();
  const float midY = corner.y + size.y / 2;
  item.origin = place({corner.x, midY});
  // Subtracting the origin leaves just the step that one local unit makes once placed.
  item.axisX = place({corner.x + 1, midY}) - item.origin;
  item.axisY = place({corner.x, midY + 1}) - item.origin;
  item.scale = {sx, sy};
  item.fontSize = static_cast<float>(fontSize);
  item.width = size.x;
  item.alignment = static_cast<int>(alignment);
  item.color = shownColor();
  out.push_back(std::move(item));
}

void Text::describe(ClassBuilder<Text>& b) {
  describeGraphic(b);
  b.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment, {"Left", "Center", "Right"});
}

}  // namespace snow
