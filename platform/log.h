#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace snow {

/// The game's log: the latest lines are kept (scripts and tests read them back) and every line
/// is echoed to stderr. The window is bounded, so a long run's memory stays flat.
class Log {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };
  /// Lines kept for reading back; older ones are dropped.
  static constexpr std::size_t kKeptLines = 10000;
  /// Distinct keys errorOnce remembers; the oldest is forgotten first.
  static constexpr std::size_t kKeptOnceKeys = 10000;

  void info(std::string_view text) { write(Level::Info, text); }
  void warning(std::string_view text) { write(Level::Warning, text); }
  void error(std::string_view text) { write(Level::Error, text); }
  void write(Level level, std::string_view text);
  /// An error that would repeat every frame ("Truck/Cab|Gauge.onFrame"): logged the first time
  /// its key is seen, then counted in suppressed(). True when it was logged.
  bool errorOnce(std::string_view key, std::string_view text);

  const std::deque<Line>& lines() const { return lines_; }
  /// True when some kept line contains `text`.
  bool contains(std::string_view text) const;
  std::size_t count(std::string_view text) const;
  /// Lines that fell out of the window.
  std::size_t dropped() const { return dropped_; }
  /// Repeats errorOnce did not log.
  std::size_t suppressed() const { return suppressed_; }
  void setEcho(bool echo) { echo_ = echo; }
  void clear() { lines_.clear(); }

 private:
  std::deque<Line> lines_;
  std::unordered_set<std::string> onceKeys_;
  std::deque<std::string> onceOrder_;
  std::size_t dropped_ = 0;
  std::size_t suppressed_ = 0;
  bool echo_ = true;
};

}  // namespace snow
