/*
 * Turns raw device input into per-frame state and named actions. Pointer, key and gamepad button
 * events wait in a queue until beginFrame applies them to the touches and the held, pressed and
 * released sets, while axis values and the context take effect as soon as they are set. Actions
 * are declared once with their sources, and reading one adds up what its sources give at that
 * moment, provided the current context allows it. beginFrame is meant to run once a frame, before
 * that frame's state is read.
 */
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace snow {
namespace {

// Keys with names longer than one character. Matching is exact, case included, and keyNameList
// shows them in this order.
constexpr std::array<std::string_view, 26> kNamedKeys = {
    "Up",  "Down", "Left", "Right",     "Space",      "Escape",   "Return",    "Tab",   "Backspace",
    "F1",  "F2",   "F3",   "F4",        "F5",         "F6",       "F7",        "F8",    "F9",
    "F10", "F11",  "F12",  "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "Delete"};
constexpr std::array<std::string_view, 6> kPadAxes = {"leftx",  "lefty",       "rightx",
                                                      "righty", "lefttrigger", "righttrigger"};
constexpr std::array<std::string_view, 15> kPadButtons = {"a",
                                                          "b",
                                                          "x",
                                                          "y",
                                                          "back",
                                                          "guide",
                                                          "start",
                                                          "leftstick",
                                                          "rightstick",
                                                          "leftshoulder",
                                                          "rightshoulder",
                                                          "dpup",
                                                          "dpdown",
                                                          "dpleft",
                                                          "dpright"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool isKeyName(std::string_view name) {
  // Single characters are checked by range: "A" and "7" are keys, "a" is not.
  if (name.size() == 1) return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
  return contains(kNamedKeys, name);
}

std::string keyNameList() {
  std::string out;
  for (std::string_view k : kNamedKeys) out += std::string(k) + ", ";
  return out + "A to Z, 0 to 9";
}

bool isGamepadAxisName(std::string_view name) { return contains(kPadAxes, name); }
bool isGamepadButtonName(std::string_view name) { return contains(kPadButtons, name); }

std::string_view inputContextName(InputContext context) {
  switch (context) {
    case InputContext::Menu: return "menu";
    case InputContext::Driving: return "driving";
    case InputContext::OnFoot: return "on foot";
    case InputContext::Any: return "any";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

// Refuses a name already taken, or a source that another action uses in a context both can be live
// in. "Space" may serve one action in Menu and another in Driving, but not one in Menu and another
// in Any. The checks come before the action is stored, so a throw leaves the list as it was.
void InputActions::declare(const InputAction& action) {
  auto sharesAContext = [](InputContext a, InputContext b) {
    return a == b || a == InputContext::Any || b == InputContext::Any;
  };
  for (const InputAction& other : actions_) {
    if (other.name == action.name)
      throw std::logic_error("input action \"" + std::string(action.name) + "\" is declared twice");
    if (!sharesAContext(other.context, action.context)) continue;
    for (const InputSource& mine : action.sources)
      for (const InputSource& theirs : other.sources)
        if (mine.kind == theirs.kind && mine.name == theirs.name)
          throw std::logic_error("input action \"" + std::string(action.name) + "\" (" +
                                 std::string(inputContextName(action.context)) + ") takes " +
                                 (mine.name.empty() ? std::string("the pointer's movement") : std::string(mine.name)) +
                                 ", which already drives \"" + std::string(other.name) + "\" (" +
                                 std::string(inputContextName(other.context)) + ")");
  }
  actions_.push_back(action);
}

const InputAction* InputActions::find(std::string_view name) const {
  for (const InputAction& a : actions_)
    if (a.name == name) return &a;
  return nullptr;
}

void Input::setContext(InputContext context) {
  // Any describes actions that are live everywhere, not a state the game can be in, so asking for
  // it keeps the current context.
  if (context != InputContext::Any) context_ = context;
}

// Gives nullptr both for an unknown name and for an action of another context, so callers treat
// the two alike: value 0, not in use.
const InputAction* Input::liveAction(std::string_view name) const {
  const InputAction* a = findAction(name);
  return a && (a->context == InputContext::Any || a->context == context_) ? a : nullptr;
}

bool Input::actionLive(std::string_view name) const { return liveAction(name) != nullptr; }

void Input::queueGamepadButton(const std::string& b, bool down) {
  queue_.push_back({down ? Event::Kind::PadDown : Event::Kind::PadUp, 0, {}, b});
}

// Takes effect at once, without passing through the queue, and holds until the next value for the
// same axis.
void Input::setGamepadAxis(const std::string& name, float value) {
  // A stick at rest reads a little off centre: without a dead zone it would hold the wheel.
  constexpr float kDeadZone = 0.15f;
  // The finite check comes first because clamp would let a NaN through.
  const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  // The range past the dead zone is stretched back to 0 to 1, so there is no jump at its edge:
  // 0.15 gives 0, 0.575 gives 0.425 / 0.85 = 0.5, and 1 gives 1. The sign is put back last.
  const float out = std::fabs(v) <= kDeadZone ? 0.0f : std::copysign((std::fabs(v) - kDeadZone) / (1 - kDeadZone), v);
  padAxes_[name] = out;
}

float Input::gamepadAxis(const std::string& name) const {
  auto it = padAxes_.find(name);
  return it == padAxes_.end() ? 0.0f : it->second;
}

// A held key or button counts as its scale, so a negative scale makes it pull the action the other
// way. An axis that was never set counts as 0.
float Input::sourceValue(const InputSource& s) const {
  switch (s.kind) {
    case InputSource::Kind::Key: return held_.count(s.name) ? s.scale : 0.0f;
    case InputSource::Kind::GamepadButton: return padHeld_.count(s.name) ? s.scale : 0.0f;
    case InputSource::Kind::GamepadAxis: {
      auto it = padAxes_.find(s.name);
      return it == padAxes_.end() ? 0.0f : it->second * s.scale;
    }
    // Pointer movement comes from the first touch in the list alone, and is what the last
    // beginFrame gathered. It is not limited here; action() clamps the sum.
    case InputSource::Kind::PointerDeltaX: return touches_.empty() ? 0.0f : touches_.front().delta.x * s.scale;
    case InputSource::Kind::PointerDeltaY: return touches_.empty() ? 0.0f : touches_.front().delta.y * s.scale;
  }
  return 0.0f;
}

float Input::action(std::string_view name) const {
  const InputAction* a = liveAction(name);
  if (!a) return 0.0f;
  float sum = 0;
  for (const InputSource& s : a->sources) sum += sourceValue(s);
  // Opposite sources cancel, +1 and -1 giving 0, and two that both give +1 still read as 1.
  return std::clamp(sum, -1.0f, 1.0f);
}

bool Input::actionInUse(std::string_view name) const {
  const InputAction* a = liveAction(name);
  if (!a) return false;
  // Looks at each source by itself rather than at the sum, so two held keys that cancel each other
  // still count as use.
  return std::any_of(a->sources.begin(), a->sources.end(),
                     [this](const InputSource& s) { return sourceValue(s) != 0; });
}

void Input::queuePointerDown(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerDown, id, p, {}}); }
void Input::queuePointerMove(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerMove, id, p, {}}); }
void Input::queuePointerUp(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerUp, id, p, {}}); }
void Input::queueKeyDown(const std::string& k) { queue_.push_back({Event::Kind::KeyDown, 0, {}, k}); }
void Input::queueKeyUp(const std::string& k) { queue_.push_back({Event::Kind::KeyUp, 0, {}, k}); }

void Input::setAxis(const std::string& name, float value, bool unitRange) {
  if (!std::isfinite(value)) value = 0;
  // Without `unitRange` a finite value is kept at its full size, for axes that are not limited to
  // -1 to 1.
  axes_[name] = unitRange ? std::clamp(value, -1.0f, 1.0f) : value;
}

float Input::axis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

const Touch* Input::touchById(int id) const {
  for (const auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

bool Input::pointerHeld() const {
  // An ended touch stays in the list until the next beginFrame, so its phase has to be checked.
  return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase != Touch::Phase::Ended; });
}

// Applies the queued events in order and returns the pointer changes in that same order. Events
// that must wait are put back in the queue for the next call.
std::vector<PointerChange> Input::beginFrame() {
  // Touches that ended last frame go now; the rest are still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  for (auto& t : touches_) {
    t.phase = Touch::Phase::Stationary;
    t.delta = {};
  }
  // These sets hold the presses and releases of one frame only, while the held sets carry over.
  // They must be empty before the loop, which reads them to tell whether a key already changed in
  // this frame.
  down_.clear();
  up_.clear();
  padDown_.clear();
  padUp_.clear();
  std::vector<PointerChange> changes;
  // A key or button pressed and released within one frame is held for that frame and released
  // in the next (a short tap still counts); released and pressed again, it is pressed in the
  // next. What follows such an event for the same key or button waits with it, in order.
  std::vector<Event> later;
  // Keys and gamepad buttons wait separately, so a button never holds back a key of the same name.
  std::set<std::string, std::less<>> keysWaiting, padsWaiting;
  // Returns true when the event was put off. For press, release, press of one key in a single
  // frame, the first press is taken, the release waits because the key is in `down_`, and the
  // second press waits behind it. The next frame takes the release and puts the press off once
  // more, so it arrives in the third.
  auto waits = [&](const Event& e, std::set<std::string, std::less<>>& waiting, bool early) {
    if (!early && !waiting.count(e.key)) return false;
    waiting.insert(e.key);
    later.push_back(e);
    return true;
  };
  // Counts the events dealt with; leaving the loop early keeps the current event and everything
  // behind it, other devices' events included, for the next frame.
  std::size_t taken = 0;
  for (; taken < queue_.size(); ++taken) {
    const Event& e = queue_[taken];
    // A pointer lifted and pressed again within one frame: its ended touch holds the id, so the
    // new press (and what follows it) waits for the next frame instead of being lost.
    if (const Touch* t = touchById(e.id); e.kind == Event::Kind::PointerDown && t && t->phase == Touch::Phase::Ended)
      break;
    switch (e.kind) {
      case Event::Kind::PointerDown:
        // A second press for a pointer that is already down is dropped and reports no change.
        if (touchById(e.id)) break;
        touches_.push_back({e.id, e.position, {}, Touch::Phase::Began});
        changes.push_back({PointerChange::Kind::Down, e.id, e.position});
        break;
      case Event::Kind::PointerMove:
        for (auto& t : touches_)
          if (t.id == e.id) {
            // Several moves in one frame add up: from x 10 to 13 to 11 gives a delta of 1, with a
            // change reported for each move.
            t.delta = t.delta + (e.position - t.position);
            t.position = e.position;
            // A touch that began in this frame stays Began even if it also moved.
            if (t.phase == Touch::Phase::Stationary) t.phase = Touch::Phase::Moved;
            changes.push_back({PointerChange::Kind::Move, e.id, e.position});
          }
        break;
      case Event::Kind::PointerUp:
        for (auto& t : touches_)
          if (t.id == e.id && t.phase != Touch::Phase::Ended) {
            // The lift updates the position but adds nothing to the delta. The touch stays in the
            // list as Ended, so the rest of the frame can still see it.
            t.position = e.position;
            t.phase = Touch::Phase::Ended;
            changes.push_back({PointerChange::Kind::Up, e.id, e.position});
          }
        break;
      case Event::Kind::KeyDown:
        if (waits(e, keysWaiting, up_.count(e.key) > 0)) break;
        // A repeated press of a key already held is not a new press, so it stays out of `down_`.
        if (held_.insert(e.key).second) down_.insert(e.key);
        break;
      case Event::Kind::KeyUp:
        if (waits(e, keysWaiting, down_.count(e.key) > 0)) break;
        // A release without a press before it leaves no mark.
        if (held_.erase(e.key)) up_.insert(e.key);
        break;
      case Event::Kind::PadDown:
        if (waits(e, padsWaiting, padUp_.count(e.key) > 0)) break;
        if (padHeld_.insert(e.key).second) padDown_.insert(e.key);
        break;
      case Event::Kind::PadUp:
        if (waits(e, padsWaiting, padDown_.count(e.key) > 0)) break;
        if (padHeld_.erase(e.key)) padUp_.insert(e.key);
        break;
    }
  }
  // The events put off come first because they were queued before the ones not reached.
  later.insert(later.end(), std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(taken)),
               std::make_move_iterator(queue_.end()));
  queue_ = std::move(later);
  // With no touches left, the last known position is kept.
  if (!touches_.empty()) pointer_ = touches_.front().position;
  return changes;
}

}  // namespace snow
