/*
 * Copies the processor's speed and count from the engine's device information into two required
 * text labels, once, on the first frame; later changes of speed are not followed.
 */
#include "settings/typecpusstats.h"

#include <string>

#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace snow {

void typecpusstats::describe(ClassBuilder<typecpusstats>& b) {
  b.field("_freq", &typecpusstats::_freq, rule::required()).field("_count", &typecpusstats::_count, rule::required());
}

void typecpusstats::onFirstFrame() {
  need(_freq, "_freq").text = std::to_string(engine().device().cpuMhz);
  need(_count, "_count").text = std::to_string(engine().device().cpuCount);
}

}  // namespace snow
