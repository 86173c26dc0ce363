/*
 * Plays script steps and timed stretches on an engine without a window, and turns the first
 * failure into one error text. playRun calls runScript, which calls runStep, and each layer adds
 * its own prefix to the shared error_: step name and line, then the script's file. The stop signal
 * is handed to the base class and is also checked between steps.
 */
#include "app/headless_runner.h"

#include "app/signals.h"
#include "platform/component_type.h"

namespace snow {

HeadlessRunner::HeadlessRunner(Engine& engine, float frameTime, std::ostream& out) : ScriptRun(engine, frameTime, out) {
  stopWhen(&StopSignals::requested);
}

bool HeadlessRunner::runScript(const Script& script) {
  for (const ScriptStep& s : script.steps) {
    if (stopped()) {
      error_ = "line " + std::to_string(s.line) + ": stopped by " + StopSignals::name();
      return false;
    }
    if (!runStep(s)) return false;
  }
  return true;
}

bool HeadlessRunner::runStep(const ScriptStep& s) {
  error_.clear();
  if (s.action(*this)) return true;
  error_ = "line " + std::to_string(s.line) + ": " + s.name + ": " + (error_.empty() ? "failed" : error_);
  return false;
}

bool HeadlessRunner::playRun(const Script& script, const RunArgs& a) {
  if (!runScript(script)) {
    error_ = (a.scriptFile ? *a.scriptFile + ":" : "") + error_;
    return false;
  }
  switch (a.limit) {
    case RunLimit::None:
      // A script without a limit ends with its last step; only a run with neither gets the default
      // 5 s.
      if (!a.scriptFile) runSeconds(5);
      return true;
    case RunLimit::Frames: runFrames(a.frames); return true;
    case RunLimit::Seconds: runSeconds(a.seconds); return true;
    case RunLimit::UntilScene:
      if (runUntilScene(a.untilScene, a.timeoutSeconds)) return true;
      error_ = "scene \"" + a.untilScene + "\" not reached within " + formatFloat(a.timeoutSeconds) + " s";
      return false;
  }
  return true;
}

}  // namespace snow
