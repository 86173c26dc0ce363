/*
 * Each frame puts the object on one point, then aims it from there at another.
 */
#include "vehicle/StableAxe.h"

namespace snow {

void StableAxe::onFrame() {
  transform().setPosition(Fix->position());
  transform().lookAt(Look->position());
}

}  // namespace snow
