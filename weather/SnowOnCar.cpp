/*
 * Moves the cover height towards its target at a steady rate and disables itself on arrival.
 */
#include "weather/SnowOnCar.h"

#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void SnowOnCar::describe(ClassBuilder<SnowOnCar>& b) {
  b.field("Snow", &SnowOnCar::Snow).field("Scaler", &SnowOnCar::Scaler);
}

void SnowOnCar::onFrame() {
  // Exact comparison works because clamp01 stops the height at exactly 0 or 1.
  if ((Snow && Scaler == 1) || (!Snow && Scaler == 0)) {
    setEnabled(false);
    return;
  }
  float step = time().deltaTime() / kSeconds;
  Scaler = clamp01(Snow ? Scaler + step : Scaler - step);
  transform().setLocalScale({1, Scaler, 1});
}

}  // namespace snow
