/*
 * Adds real elapsed time to a stored offset each frame and writes it to the image, passing the
 * rectangle's size back unchanged.
 */
#include "vehicle/RawStripSlider.h"

#include "platform/time.h"
#include "platform/ui/raw_image.h"

namespace snow {

void RawStripSlider::describe(ClassBuilder<RawStripSlider>& b) {
  b.field("_mapstrip", &RawStripSlider::_mapstrip, rule::required())
      .field("recter", &RawStripSlider::recter)
      .field("rectey", &RawStripSlider::rectey)
      .field("speedx", &RawStripSlider::speedx)
      .field("speedy", &RawStripSlider::speedy);
}

void RawStripSlider::onFrame() {
  RawImage& strip = need(_mapstrip, "_mapstrip");
  const float dt = time().unscaledDeltaTime();
  // At speedx 0.1, a 0.02 s frame adds 0.002.
  recter += dt * speedx;
  rectey += dt * speedy;
  strip.setUvRect(recter, rectey, strip.uvSize.x, strip.uvSize.y);
}

}  // namespace snow
