/*
 * Breathes an image's opacity with game time while enabled; Close writes zero alpha and disables
 * the component, so no later frame brings the glow back.
 */
#include "vehicle/GlowPingPong.h"

#include "platform/time.h"
#include "platform/ui/image.h"

namespace snow {

// With speed 1, 0.4 s folds at 0.3 to 0.2, giving an opacity of 0.45.
float glowAlpha(double t, float speed) { return pingPong(static_cast<float>(t * speed), 0.3f) + 0.25f; }

void GlowPingPong::describe(ClassBuilder<GlowPingPong>& b) {
  b.field("Img", &GlowPingPong::Img, rule::required())
      .field("Speed", &GlowPingPong::Speed)
      .field("Col", &GlowPingPong::Col)
      .field("_col", &GlowPingPong::_col)
      .operation("Close", &GlowPingPong::Close)
      .operation("Open", &GlowPingPong::Open);
}

void GlowPingPong::onFrame() {
  _col = Color(Col.r, Col.g, Col.b, glowAlpha(time().time(), Speed));
  need(Img, "Img").color = _col;
}

void GlowPingPong::Close() {
  _col.a = 0;
  need(Img, "Img").color = _col;
  setEnabled(false);
}

}  // namespace snow
