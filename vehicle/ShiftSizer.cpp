/*
 * Steps a fade position at four units per second and tints the first two images with the blend. A
 * caller sets the target and wakes the component, which disables itself at the end.
 */
#include "vehicle/ShiftSizer.h"

#include "platform/time.h"

namespace snow {

void ShiftSizer::describe(ClassBuilder<ShiftSizer>& b) {
  b.field("big", &ShiftSizer::big)
      .field("small", &ShiftSizer::small)
      .field("lerper", &ShiftSizer::lerper)
      .field("biger", &ShiftSizer::biger)
      .field("_imgs", &ShiftSizer::_imgs)
      .operation("wake", &ShiftSizer::wake);
}

void ShiftSizer::paint(Color c) {
  for (std::size_t i = 0; i < _imgs.size() && i < 2; ++i) _imgs[i]->color = c;
}

void ShiftSizer::onFrame() {
  float dt = time().deltaTime();
  if (biger) {
    if (lerper < 1) {
      lerper += 4 * dt;
      paint(lerp(small, big, lerper));
    } else {
      // The last step may overshoot 1, so the next frame snaps the position back and paints the
      // exact end colour.
      lerper = 1;
      paint(big);
      setEnabled(false);
    }
  } else {
    if (lerper > 0) {
      lerper -= 4 * dt;
      paint(lerp(small, big, lerper));
    } else {
      lerper = 0;
      paint(small);
      setEnabled(false);
    }
  }
}

}  // namespace snow
