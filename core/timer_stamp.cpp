#include "core/timer_stamp.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace snow {
namespace {

constexpr uint64_t kLocalFlag = uint64_t{1} << 63;
constexpr uint64_t kUtcFlag = uint64_t{1} << 62;
constexpr uint64_t kTicksMask = kUtcFlag - 1;
constexpr int64_t kTicksPerMicro = 10;

}  // namespace

int64_t ticksFromUnixMicros(int64_t unixMicros) {
  // Clamp in microseconds first: the product would overflow for far-off inputs.
  constexpr int64_t kMinMicros = -kUnixEpochTicks / kTicksPerMicro;
  constexpr int64_t kMaxMicros = (kMaxStampTicks - kUnixEpochTicks) / kTicksPerMicro;
  return std::clamp(unixMicros, kMinMicros, kMaxMicros) * kTicksPerMicro + kUnixEpochTicks;
}

int64_t unixMicrosFromTicks(int64_t ticks) {
  const int64_t sinceEpoch = ticks - kUnixEpochTicks;
  // Round toward minus infinity so instants before 1970 don't shift by a microsecond.
  int64_t micros = sinceEpoch / kTicksPerMicro;
  if (sinceEpoch % kTicksPerMicro < 0) --micros;
  return micros;
}

std::string formatTimerStamp(int64_t unixMicrosUtc) {
  const uint64_t bits = static_cast<uint64_t>(ticksFromUnixMicros(unixMicrosUtc)) | kLocalFlag;
  return std::to_string(static_cast<int64_t>(bits));
}

std::optional<int64_t> parseTimerStamp(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t digits = text[0] == '-' ? 1 : 0;
  // from_chars takes no '+' or spaces; leading zeros and "-0" are not something we write.
  if (text.size() == digits || (text[digits] == '0' && text.size() > 1)) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const uint64_t bits = static_cast<uint64_t>(value);
  if ((bits & kLocalFlag) && (bits & kUtcFlag)) return std::nullopt;
  const auto ticks = static_cast<int64_t>(bits & kTicksMask);
  if (ticks > kMaxStampTicks) return std::nullopt;
  return unixMicrosFromTicks(ticks);
}

double secondsSince(int64_t stampUnixMicros, int64_t nowUnixMicros) {
  return static_cast<double>(nowUnixMicros - stampUnixMicros) * 1e-6;
}

}  // namespace snow
