/*
 * Lines pass through write, which keeps a bounded window of them and echoes to stderr while echo_
 * is set; errorOnce filters repeats by key before that, and count sees just what the window still
 * holds.
 */
#include "platform/log.h"

#include <cstdio>

namespace snow {

void Log::write(Level level, std::string_view text) {
  if (lines_.size() >= kKeptLines) {
    lines_.pop_front();
    ++dropped_;
  }
  lines_.push_back({level, std::string(text)});
  if (!echo_) return;
  const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

bool Log::errorOnce(std::string_view key, std::string_view text) {
  if (!onceKeys_.emplace(key).second) {
    ++suppressed_;
    return false;
  }
  // The set answers the lookup and the deque holds arrival order, so both must drop the same key;
  // a forgotten key is logged again.
  onceOrder_.emplace_back(key);
  if (onceOrder_.size() > kKeptOnceKeys) {
    onceKeys_.erase(onceOrder_.front());
    onceOrder_.pop_front();
  }
  error(text);
  return true;
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

std::size_t Log::count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace snow
