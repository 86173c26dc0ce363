/*
 * Moves its object in a straight line from the first to the second point of _ts while the image
 * fades out, then switches itself off; unscaled time keeps it running while the results screen
 * holds the clock at 0.
 */
#include "missions/FinishGlowLerp.h"

#include <algorithm>

#include "platform/time.h"

namespace snow {

void FinishGlowLerp::describe(ClassBuilder<FinishGlowLerp>& b) {
  b.field("_glow", &FinishGlowLerp::_glow)
      .field("_lerper", &FinishGlowLerp::_lerper)
      .field("myCol", &FinishGlowLerp::myCol)
      .field("_ts", &FinishGlowLerp::_ts);
}

void FinishGlowLerp::onFirstFrame() {
  if (Image* g = _glow.get()) myCol = g->color;
}

void FinishGlowLerp::onFrame() {
  if (_lerper < 1) _lerper += time().unscaledDeltaTime() / 3;
  else setEnabled(false);
  // The last step may overshoot 1, so the position and alpha use a clamped copy.
  float f = std::clamp(_lerper, 0.0f, 1.0f);
  if (_ts.size() >= 2 && _ts[0] && _ts[1]) {
    Vec3 a = _ts[0]->position(), b = _ts[1]->position();
    transform().setPosition(a + (b - a) * f);
  }
  myCol.a = 1 - f;
  if (Image* g = _glow.get()) g->color = myCol;
}

}  // namespace snow
