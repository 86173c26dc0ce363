/*
 * Fades the brake glow up and down with game time and sweeps the pedal fill, drawing a new random
 * pause whenever stepFillHint reports true.
 */
#include "vehicle/GasAnimatiion.h"

#include "platform/engine.h"
#include "platform/time.h"
#include "platform/ui/image.h"
#include "vehicle/fill_hint.h"

namespace snow {

void GasAnimatiion::describe(ClassBuilder<GasAnimatiion>& b) {
  b.field("_gas", &GasAnimatiion::_gas, rule::required())
      .field("timer", &GasAnimatiion::timer)
      .field("_animed", &GasAnimatiion::_animed)
      .field("brakePulsar", &GasAnimatiion::brakePulsar, rule::required())
      .field("brakePulse", &GasAnimatiion::brakePulse);
}

void GasAnimatiion::onFrame() {
  // At 7 s the ratio is 1.4, which folds back to an opacity of 0.6.
  brakePulse = pingPong(static_cast<float>(time().time()) / kPulseSeconds, 1);
  need(brakePulsar, "brakePulsar").color = Color(1, 1, 1, brakePulse);
  // The bound is kPauseMax + 1 so that 9 s can be drawn too.
  if (stepFillHint(need(_gas, "_gas"), timer, time().deltaTime(), kRate))
    timer = static_cast<float>(engine().randomRange(kPauseMin, kPauseMax + 1));
}

}  // namespace snow
