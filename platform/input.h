#pragma once
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace snow {

/// One pointer on the screen: the mouse or a finger. Positions are screen pixels from the bottom left.
struct Touch {
  enum class Phase { Began, Moved, Stationary, Ended };
  int id = 0;
  Vec2 position;
  Vec2 delta;
  Phase phase = Phase::Began;
};

/// A pointer change of this frame, in the order it happened, for the user interface.
struct PointerChange {
  enum class Kind { Down, Move, Up };
  Kind kind;
  int id;
  Vec2 position;
};

/// Whether `name` is a key the front end reports and scripts may press: "Up", "Down",
/// "Left", "Right", "Space", "Escape", "Return", "Tab", "Backspace", "F1".."F12", "A".."Z",
/// "0".."9".
bool isKeyName(std::string_view name);
/// Every key name, comma separated, for messages.
std::string keyNameList();
/// Whether `name` is a gamepad axis of SDL's game controller ("leftx", "lefty", "rightx",
/// "righty", "lefttrigger", "righttrigger").
bool isGamepadAxisName(std::string_view name);
/// Whether `name` is a gamepad button of SDL's game controller ("a", "b", "x", "y", "back",
/// "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",
/// "dpdown", "dpleft", "dpright").
bool isGamepadButtonName(std::string_view name);

/// One thing an input action reads.
struct InputSource {
  enum class Kind {
    Key,            ///< a key, 1 while held
    GamepadButton,  ///< a gamepad button, 1 while held
    GamepadAxis,    ///< a gamepad axis, -1..1 (triggers 0..1)
    PointerDeltaX,  ///< the first pointer's movement this frame, pixels (mouse or finger drag)
    PointerDeltaY,
  };
  Kind kind;
  std::string_view name;  ///< the key, button or axis; empty for pointer movement
  float scale = 1;        ///< what one unit of the source adds to the action
};

/// Where the player's hands are: exactly one context is active at a time, so a key or stick
/// means one thing at a time (W drives in the cab and walks on foot). Actions of `Any` are live
/// in every context.
enum class InputContext { Menu, Driving, OnFoot, Any };
/// "menu", "driving", "on foot", "any".
std::string_view inputContextName(InputContext context);

/// A named input of the game, declared once, by the subsystem that reads it, with everything
/// that drives it: scripts, controls and the walking controller read actions by name, never
/// keys directly.
struct InputAction {
  std::string_view name;  ///< "Gas", "Steer", "xWalk"
  std::string_view meaning;
  std::span<const InputSource> sources;
  InputContext context = InputContext::Any;
};

/// The game's input actions, each declared once by the subsystem that reads it, when it
/// registers its classes (the component registry holds the table).
class InputActions {
 public:
  /// Adds an action (its names and sources must outlive the engine: owners declare static
  /// tables). Throws std::logic_error when the name is taken, or when one of its sources already
  /// drives another action live in the same context.
  void declare(const InputAction& action);
  /// In the order declared.
  std::span<const InputAction> all() const { return actions_; }
  const InputAction* find(std::string_view name) const;

 private:
  std::vector<InputAction> actions_;
};

/// Pointer, touch and key state for the frame. The window front end or an input script queue
/// events; they take effect at the start of the next frame. Every press counts however short:
/// one released within the frame it began in is held for that frame and released in the next.
class Input {
 public:
  /// Reads actions from `actions`, which must outlive it (the engine's registry's table).
  explicit Input(const InputActions& actions) : actions_(&actions) {}
  /// Every declared action, in the order declared.
  std::span<const InputAction> actions() const { return actions_->all(); }
  const InputAction* findAction(std::string_view name) const { return actions_->find(name); }
  /// Switches the live actions; `Any` is not a context of its own and is ignored.
  void setContext(InputContext context);
  InputContext context() const { return context_; }
  /// Whether the action is declared and live in the active context.
  bool actionLive(std::string_view name) const;

  void queuePointerDown(int id, Vec2 position);
  void queuePointerMove(int id, Vec2 position);
  void queuePointerUp(int id, Vec2 position);
  void queueKeyDown(const std::string& key);
  void queueKeyUp(const std::string& key);

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
  const Touch* touchById(int id) const;
  /// The engine's pointer: the first touch (or the mouse).
  Vec2 pointerPosition() const { return pointer_; }
  bool pointerHeld() const;

  bool key(const std::string& k) const { return held_.count(k) > 0; }
  bool keyDown(const std::string& k) const { return down_.count(k) > 0; }
  bool keyUp(const std::string& k) const { return up_.count(k) > 0; }

  /// A named analogue input such as "tilt", -1..1 (clamped; not a number reads as 0). Unlike
  /// pointer and key events it holds from the moment it is set: a sensor reports a level, not an edge.
  /// A virtual axis that carries a per-frame amount rather than a level (a look drag's pixels
  /// times its sensitivity) passes `unitRange` false and is kept unclamped.
  void setAxis(const std::string& name, float value, bool unitRange = true);
  /// The axis's last value, 0 when never set.
  float axis(const std::string& name) const;

  /// A gamepad button by its game controller name ("a", "start"); like keys, it takes
  /// effect at the start of the next frame.
  void queueGamepadButton(const std::string& button, bool down);
  /// A gamepad axis by its game controller name, -1..1 (clamped); holds until set again.
  void setGamepadAxis(const std::string& axis, float value);
  bool gamepadButton(const std::string& button) const { return padHeld_.count(button) > 0; }
  /// Pressed or released this frame, like keyDown() and keyUp().
  bool gamepadButtonDown(const std::string& button) const { return padDown_.count(button) > 0; }
  bool gamepadButtonUp(const std::string& button) const { return padUp_.count(button) > 0; }
  float gamepadAxis(const std::string& axis) const;

  /// An action's value this frame: the sum of its sources, clamped to -1..1; 0 for an
  /// unknown action or one not live in the active context.
  float action(std::string_view name) const;
  /// Whether any source of the action is in use (a key held, a stick off centre), even
  /// when they cancel out.
  bool actionInUse(std::string_view name) const;

  /// Engine: applies the queued events and returns the pointer changes of this frame.
  std::vector<PointerChange> beginFrame();

 private:
  struct Event {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, PadDown, PadUp } kind;
    int id = 0;
    Vec2 position;
    std::string key;
  };
  const InputActions* actions_;
  InputContext context_ = InputContext::Menu;
  const InputAction* liveAction(std::string_view name) const;
  std::vector<Event> queue_;
  std::vector<Touch> touches_;
  std::vector<int> ended_;
  Vec2 pointer_;
  float sourceValue(const InputSource& source) const;

  std::set<std::string, std::less<>> held_, down_, up_;
  std::set<std::string, std::less<>> padHeld_, padDown_, padUp_;
  std::map<std::string, float, std::less<>> axes_, padAxes_;
};

}  // namespace snow
