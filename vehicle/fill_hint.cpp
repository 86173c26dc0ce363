/*
 * Moves a hint's fill by one frame, keeping its direction in the image's fillOrigin between calls.
 */
#include "vehicle/fill_hint.h"

#include "platform/ui/image.h"

namespace snow {

bool stepFillHint(Image& image, float& timer, float dt, float rate) {
  if (timer > 0) {
    // The call that uses up the timer still leaves the fill alone.
    timer -= dt;
    return false;
  }
  if (image.fillOrigin == 0) {
    image.setFillAmount(image.fillAmount() + rate * dt);
    if (image.fillAmount() >= 1) {
      image.fillOrigin = 1;
      return true;
    }
  } else {
    image.setFillAmount(image.fillAmount() - rate * dt);
    if (image.fillAmount() <= 0) image.fillOrigin = 0;
  }
  return false;
}

}  // namespace snow
