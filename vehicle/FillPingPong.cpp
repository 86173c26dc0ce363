/*
 * Drives the fill from the clock: up to 1 in half a second, back to 0 in the next.
 */
#include "vehicle/FillPingPong.h"

#include "platform/time.h"
#include "platform/ui/image.h"

namespace snow {

void FillPingPong::onFrame() {
  filler = pingPong(static_cast<float>(2 * time().time()), 1);
  need(_fill, "_fill").setFillAmount(filler);
}

}  // namespace snow
