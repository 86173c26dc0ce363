/*
 * Takes the starting position as centre, then sets each position from the clock, so errors don't
 * add up over frames.
 */
#include "vehicle/Mover.h"

#include <cmath>

#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void Mover::onFirstFrame() {
  if (!trans) trans = &transform();
  orig = trans->position();
}

void Mover::onFrame() {
  // At 2 rad/s a lap takes about 3.14 s.
  const double t = 2 * time().time();
  need(trans, "trans").setPosition(orig + Vec3{static_cast<float>(std::cos(t)), 0, static_cast<float>(std::sin(t))});
}

}  // namespace snow
