#pragma once
// SIGINT and SIGTERM ask the program to stop rather than end it on the spot: the loops finish the
// frame they are in and return, and closing the engine saves everything the frames wrote.
#include <string>

namespace snow {

/// Catches SIGINT and SIGTERM while it lives (one at a time in a process). A second signal of
/// the same kind ends the program at once, as usual, should a stop hang.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// True once either signal came.
  static bool requested();
  /// "SIGINT" or "SIGTERM"; empty before a signal.
  static std::string name();
  /// What a shell expects of a program stopped by that signal: 128 + its number.
  static int exitCode();
};

}  // namespace snow
