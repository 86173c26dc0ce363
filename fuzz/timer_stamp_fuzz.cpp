// The "Timer" stamp parser: any text is refused or read as an instant that writes back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/timer_stamp.h"
#include "platform/wall_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int64_t> micros = snow::parseTimerStamp(text);
  if (!micros) return 0;
  // What we read we can write again, and read back the same.
  const std::optional<int64_t> again = snow::parseTimerStamp(snow::formatTimerStamp(*micros));
  if (!again || *again != *micros) std::abort();
  // Elapsed time against either end of what the clock holds stays defined.
  (void)snow::secondsSince(*micros, snow::WallClock::kMinUnixMicros);
  (void)snow::secondsSince(*micros, snow::WallClock::kMaxUnixMicros);
  return 0;
}
