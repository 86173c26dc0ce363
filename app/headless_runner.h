#pragma once
// Runs the game without a window: fixed frame time, input from a script, checks that end
// the run when they fail.
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "app/script.h"
#include "platform/engine.h"

namespace snow {

class HeadlessRunner {
 public:
  HeadlessRunner(Engine& engine, float frameTime, std::ostream& out) : engine_(engine), frameTime_(frameTime), out_(out) {}

  /// Runs one step; false (with `error` set) when a check fails or the step cannot be done.
  bool runStep(const ScriptStep& step);
  /// Runs every step in order; stops at the first failure.
  bool runScript(const Script& script);
  void runFrames(std::int64_t n);
  void runSeconds(double s);
  /// Runs until the scene of that name is active; false after `timeout` seconds of game time.
  bool runUntilScene(const std::string& name, double timeout);
  const std::string& error() const { return error_; }

  /// A value as `print` and `expect` read it: a field or value of a component, or of the
  /// pseudo-components "SceneObject" and "Transform"; `FIELD.x` reads a part.
  std::optional<std::string> readValue(const std::string& path, const std::string& component,
                                       const std::string& field);

 private:
  bool fail(const ScriptStep& step, const std::string& message);
  SceneObject* object(const ScriptStep& step, const std::string& path);
  std::optional<Vec2> screenPoint(const ScriptStep& step, const std::string& path);
  void frame();

  Engine& engine_;
  float frameTime_;
  std::ostream& out_;
  std::string error_;
  std::string lastScene_;
  std::map<std::string, int> held_;  // path -> pointer id of a `press` not yet released
  int nextPointer_ = 1;
};

}  // namespace snow
