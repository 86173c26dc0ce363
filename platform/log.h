#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace snow {

/// The game's log: every line is kept (scripts and tests read it back) and echoed to stderr.
class Log {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };

  void info(std::string_view text) { write(Level::Info, text); }
  void warning(std::string_view text) { write(Level::Warning, text); }
  void error(std::string_view text) { write(Level::Error, text); }
  void write(Level level, std::string_view text);

  const std::vector<Line>& lines() const { return lines_; }
  /// True when some line so far contains `text`.
  bool contains(std::string_view text) const;
  std::size_t count(std::string_view text) const;
  void setEcho(bool echo) { echo_ = echo; }
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  bool echo_ = true;
};

}  // namespace snow
