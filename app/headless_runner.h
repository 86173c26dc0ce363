#pragma once
// Runs the game without a window: fixed frame time, input from a script, checks that end
// the run when they fail.
#include <ostream>
#include <string>

#include "app/script.h"
#include "platform/script_steps.h"

namespace snow {

class HeadlessRunner : public ScriptRun {
 public:
  /// A stop signal (SIGINT, SIGTERM) ends the run after the frame in progress.
  HeadlessRunner(Engine& engine, float frameTime, std::ostream& out);

  /// Runs one step; false (with `error()` set to "line N: STEP: message") when a check
  /// fails or the step cannot be done.
  bool runStep(const ScriptStep& step);
  /// Runs every step in order; stops at the first failure.
  bool runScript(const Script& script);
  /// Plays a run as `run` and `shot` do: the script, then up to the run's limit (5 s
  /// without a script or a limit). False with `error()` naming the script's file and line
  /// or the scene not reached.
  bool playRun(const Script& script, const RunArgs& run);
};

}  // namespace snow
