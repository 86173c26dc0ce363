/*
 * Sets the shared time scale outright, so repeated calls do not compound.
 */
#include "vehicle/SlowmoToggler.h"

#include "platform/time.h"

namespace snow {

void SlowmoToggler::Slowmo(bool on) { time().setTimeScale(on ? kSlow : 1.0f); }

}  // namespace snow
