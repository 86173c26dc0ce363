/*
 * Fades the overlay after each activation, then disables itself once the rest opacity is reached.
 */
#include "vehicle/ScreenParaziter.h"

#include "platform/time.h"
#include "platform/ui/raw_image.h"

namespace snow {

void ScreenParaziter::describe(ClassBuilder<ScreenParaziter>& b) {
  b.field("_ri", &ScreenParaziter::_ri, rule::required()).field("_a", &ScreenParaziter::_a);
}

void ScreenParaziter::onFrame() {
  RawImage& overlay = need(_ri, "_ri");
  // Opacity falls by 0.2 a second, so 1 to 0.65 takes 1.75 s.
  if (_a > kRestOpacity) _a = moveTowards(_a, kRestOpacity, time().deltaTime() / kFadeSeconds);
  else setEnabled(false);
  overlay.color = Color(0, 0, 0, _a);
}

}  // namespace snow
