/*
 * Registers a label's text, size and alignment for content, after the shared graphic fields.
 */
#include "platform/ui/text.h"

namespace snow {

void Text::describe(ClassBuilder<Text>& b) {
  describeGraphic(b);
  b.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment, {"Left", "Center", "Right"});
}

}  // namespace snow
