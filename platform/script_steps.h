#pragma once
// The steps an input script is made of, as a registry that subsystems extend the way they
// register component classes: each step word is declared once with its usage, its argument
// check and what it does.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace snow {

class Engine;
class Scene;
class SceneObject;

// Text to value helpers for step arguments (and the command line). Each accepts only text
// that is entirely the number: "12x", " 12" and "" are refused.

/// A whole number such as "-12"; no leading '+'.
std::optional<int64_t> parseWholeNumber(std::string_view text);
/// A finite decimal number such as "0.25", "-3", "1e-3"; refuses "inf" and "nan".
std::optional<double> parseDecimal(std::string_view text);

/// Checks how an object path is written: names joined by '/' ("Canvas/Menu/Play"), or
/// "@Class" optionally followed by "/Child/...". The message says what is wrong.
std::optional<std::string> checkScriptPath(std::string_view path);
/// The object a script path names in `scene`, inactive objects included. "@Class" is the
/// first active object carrying a component of that class in scene order (roots in order,
/// each before its children), or else the first inactive one.
SceneObject* findScriptPath(const Scene& scene, std::string_view path);

class ScriptRun;
/// What a checked step does when it runs; false after `ScriptRun::fail`.
using ScriptAction = std::function<bool(ScriptRun&)>;

/// One step word: how it is written and checked, and what it does.
struct ScriptStepDef {
  static constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

  std::string name;   ///< the word that starts the step ("until-scene")
  std::string usage;  ///< "until-scene NAME [TIMEOUT_S]", for messages and the list of steps
  std::size_t minArgs = 0;
  std::size_t maxArgs = 0;  ///< kAnyCount: no limit
  /// Index of the argument that is an object path, checked with checkScriptPath.
  std::optional<std::size_t> pathArg;
  /// Checks the arguments (their count is already right) and returns what the step does,
  /// or sets `error` and returns an empty action. Runs when the script is read, before
  /// anything plays, so a bad line is reported at once.
  std::function<ScriptAction(const std::vector<std::string>& args, std::string& error)> prepare;
};

/// Every step word a script may use.
class ScriptStepRegistry {
 public:
  /// Adds a step; a word already taken is a programming error (std::logic_error).
  void add(ScriptStepDef def);
  const ScriptStepDef* find(std::string_view name) const;
  /// The steps in the order they were added.
  std::vector<const ScriptStepDef*> all() const;

 private:
  std::vector<std::unique_ptr<ScriptStepDef>> steps_;
};

/// One checked line of a script.
struct ScriptStep {
  int line = 0;  ///< 1-based line in the script file
  std::string name;
  std::vector<std::string> args;  ///< every argument after the step's word, unquoted
  ScriptAction action;
};

/// What a step may use while a script plays: the engine, frames at the run's frame time,
/// object paths, pointers and output. Frames run here report each scene the game enters.
class ScriptRun {
 public:
  ScriptRun(Engine& engine, float frameTime, std::ostream& out) : engine_(engine), frameTime_(frameTime), out_(out) {}
  virtual ~ScriptRun() = default;
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  Engine& engine() const { return engine_; }
  /// Seconds of game time per frame.
  float frameTime() const { return frameTime_; }
  std::ostream& out() const { return out_; }

  /// Once `stop` says so, frames are no longer run and the loops below return (a stop signal).
  void stopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }
  bool stopped() const { return stop_ && stop_(); }

  /// Frames of the run's frame time keep to the wall clock, one frame time apart (steps typed
  /// into real-time play, so game time and the threads beside it agree), or run at once.
  void paceToWallClock(bool on) { paced_ = on; }
  /// Runs one frame of the run's frame time.
  void frame();
  /// Runs one frame of `dt` seconds (real-time play).
  void frame(float dt);
  /// Runs up to `n` frames; fewer when the game quits.
  void runFrames(std::int64_t n);
  void runSeconds(double s);
  /// Runs until the scene of that name is active; false after `timeout` seconds of game time.
  bool runUntilScene(const std::string& name, double timeout);

  /// The object at a script path; nullptr after failing with a message naming the path.
  SceneObject* object(const std::string& path);
  /// Records why the step failed; returns false so a step can `return run.fail(...)`.
  bool fail(std::string message);
  const std::string& error() const { return error_; }

  /// Pointers of `press` steps not yet released, by path.
  std::map<std::string, int>& heldPointers() { return held_; }
  /// A pointer id no other step of this run has used.
  int newPointerId() { return nextPointer_++; }

 protected:
  std::string error_;

 private:
  Engine& engine_;
  float frameTime_;
  std::ostream& out_;
  std::string lastScene_;
  std::map<std::string, int> held_;
  int nextPointer_ = 1;
  std::function<bool()> stop_;
  bool paced_ = false;
  std::chrono::steady_clock::time_point nextPacedFrame_{};
};

}  // namespace snow
