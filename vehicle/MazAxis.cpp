/*
 * Reads the target's position before turning, so the aim and the fix point use the same point.
 */
#include "vehicle/MazAxis.h"

namespace snow {

void MazAxis::onFrame() {
  const Vec3 at = need(Target, "Target").position();
  Transform& fix = need(FixPoint, "FixPoint");
  transform().lookAt(at);
  fix.setPosition(at);
}

}  // namespace snow
