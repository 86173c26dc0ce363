/*
 * Recolours the label each frame, taking red, green and blue from Col and the alpha from the clock
 * and Speed.
 */
#include "vehicle/TextPingPong.h"

#include "platform/time.h"
#include "platform/ui/text.h"
#include "vehicle/GlowPingPong.h"

namespace snow {

void TextPingPong::describe(ClassBuilder<TextPingPong>& b) {
  b.field("_text", &TextPingPong::_text, rule::required())
      .field("Speed", &TextPingPong::Speed)
      .field("Col", &TextPingPong::Col)
      .field("_col", &TextPingPong::_col);
}

void TextPingPong::onFrame() {
  // Col's own alpha is not used, so changing it has no effect on the pulse.
  _col = Color(Col.r, Col.g, Col.b, glowAlpha(time().time(), Speed));
  need(_text, "_text").color = _col;
}

}  // namespace snow
