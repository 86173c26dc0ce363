#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace snow {
namespace {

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

using K = InputSource::Kind;
// Keyboard for the desktop, SDL's game controller layout for a gamepad: left stick steers,
// triggers are gas and brake, A is the handbrake, the right stick moves the gear knob.
constexpr InputSource kSteer[] = {
    {"Right", K::Key, 1}, {"D", K::Key, 1}, {"Left", K::Key, -1}, {"A", K::Key, -1}, {"leftx", K::GamepadAxis, 1}};
constexpr InputSource kGas[] = {{"Up", K::Key, 1}, {"W", K::Key, 1}, {"righttrigger", K::GamepadAxis, 1}};
constexpr InputSource kBrake[] = {{"Down", K::Key, 1}, {"S", K::Key, 1}, {"lefttrigger", K::GamepadAxis, 1}};
constexpr InputSource kHandbrake[] = {{"Space", K::Key, 1}, {"a", K::GamepadButton, 1}};
constexpr InputSource kKnobX[] = {{"rightx", K::GamepadAxis, 1}};
// SDL's stick axes grow downwards; the game's grow upwards, like the screen's.
constexpr InputSource kKnobY[] = {{"righty", K::GamepadAxis, -1}};
constexpr InputSource kWalkX[] = {
    {"D", K::Key, 1}, {"Right", K::Key, 1}, {"A", K::Key, -1}, {"Left", K::Key, -1}, {"leftx", K::GamepadAxis, 1}};
constexpr InputSource kWalkY[] = {
    {"W", K::Key, 1}, {"Up", K::Key, 1}, {"S", K::Key, -1}, {"Down", K::Key, -1}, {"lefty", K::GamepadAxis, -1}};
// A drag of 20 pixels in one frame turns at full rate.
constexpr InputSource kRotX[] = {{"", K::PointerDeltaX, 0.05f}, {"rightx", K::GamepadAxis, 1}};
constexpr InputSource kRotY[] = {{"", K::PointerDeltaY, 0.05f}, {"righty", K::GamepadAxis, -1}};
constexpr InputSource kPause[] = {{"Escape", K::Key, 1}, {"start", K::GamepadButton, 1}};
constexpr InputSource kAutopilot[] = {{"P", K::Key, 1}, {"back", K::GamepadButton, 1}};

constexpr InputAction kActions[] = {
    {"Steer", "steering, -1 full left to 1 full right", kSteer},
    {"Gas", "throttle, 0 to 1", kGas},
    {"Brake", "brake, 0 to 1", kBrake},
    {"Handbrake", "handbrake, on while held", kHandbrake},
    {"xKnob", "gear knob across the gate, -1 left to 1 right", kKnobX},
    {"yKnob", "gear knob along a column, -1 down to 1 up", kKnobY},
    {"xWalk", "walking sideways, -1 left to 1 right", kWalkX},
    {"yWalk", "walking, -1 back to 1 forward", kWalkY},
    {"xRot", "turning the view, -1 left to 1 right", kRotX},
    {"yRot", "looking, -1 down to 1 up", kRotY},
    {"Pause", "pauses the game", kPause},
    {"Autopilot", "the built-in driver on or off (it plays through the on-screen controls)", kAutopilot},
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool isKeyName(std::string_view name) {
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

std::span<const InputAction> inputActions() { return kActions; }

const InputAction* findInputAction(std::string_view name) {
  for (const InputAction& a : kActions)
    if (a.name == name) return &a;
  return nullptr;
}

void Input::queueGamepadButton(const std::string& b, bool down) {
  queue_.push_back({down ? Event::Kind::PadDown : Event::Kind::PadUp, 0, {}, b});
}

void Input::setGamepadAxis(const std::string& name, float value) {
  // A stick at rest reads a little off centre: without a dead zone it would hold the wheel.
  constexpr float kDeadZone = 0.15f;
  const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
  const float out = std::fabs(v) <= kDeadZone ? 0.0f : std::copysign((std::fabs(v) - kDeadZone) / (1 - kDeadZone), v);
  padAxes_[name] = out;
}

float Input::gamepadAxis(const std::string& name) const {
  auto it = padAxes_.find(name);
  return it == padAxes_.end() ? 0.0f : it->second;
}

float Input::sourceValue(const InputSource& s) const {
  switch (s.kind) {
    case InputSource::Kind::Key: return held_.count(s.name) ? s.scale : 0.0f;
    case InputSource::Kind::GamepadButton: return padHeld_.count(s.name) ? s.scale : 0.0f;
    case InputSource::Kind::GamepadAxis: {
      auto it = padAxes_.find(s.name);
      return it == padAxes_.end() ? 0.0f : it->second * s.scale;
    }
    case InputSource::Kind::PointerDeltaX: return touches_.empty() ? 0.0f : touches_.front().delta.x * s.scale;
    case InputSource::Kind::PointerDeltaY: return touches_.empty() ? 0.0f : touches_.front().delta.y * s.scale;
  }
  return 0.0f;
}

float Input::action(std::string_view name) const {
  const InputAction* a = findInputAction(name);
  if (!a) return 0.0f;
  float sum = 0;
  for (const InputSource& s : a->sources) sum += sourceValue(s);
  return std::clamp(sum, -1.0f, 1.0f);
}

bool Input::actionInUse(std::string_view name) const {
  const InputAction* a = findInputAction(name);
  if (!a) return false;
  return std::any_of(a->sources.begin(), a->sources.end(),
                     [this](const InputSource& s) { return sourceValue(s) != 0; });
}

void Input::queuePointerDown(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerDown, id, p, {}}); }
void Input::queuePointerMove(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerMove, id, p, {}}); }
void Input::queuePointerUp(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerUp, id, p, {}}); }
void Input::queueKeyDown(const std::string& k) { queue_.push_back({Event::Kind::KeyDown, 0, {}, k}); }
void Input::queueKeyUp(const std::string& k) { queue_.push_back({Event::Kind::KeyUp, 0, {}, k}); }

void Input::setAxis(const std::string& name, float value) {
  axes_[name] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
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
  return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase != Touch::Phase::Ended; });
}

std::vector<PointerChange> Input::beginFrame() {
  // Touches that ended last frame go now; the rest are still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  for (auto& t : touches_) {
    t.phase = Touch::Phase::Stationary;
    t.delta = {};
  }
  down_.clear();
  up_.clear();
  padDown_.clear();
  padUp_.clear();
  std::vector<PointerChange> changes;
  // A key or button pressed and released within one frame is held for that frame and released
  // in the next (a short tap still counts); released and pressed again, it is pressed in the
  // next. What follows such an event for the same key or button waits with it, in order.
  std::vector<Event> later;
  std::set<std::string, std::less<>> keysWaiting, padsWaiting;
  auto waits = [&](const Event& e, std::set<std::string, std::less<>>& waiting, bool early) {
    if (!early && !waiting.count(e.key)) return false;
    waiting.insert(e.key);
    later.push_back(e);
    return true;
  };
  std::size_t taken = 0;
  for (; taken < queue_.size(); ++taken) {
    const Event& e = queue_[taken];
    // A pointer lifted and pressed again within one frame: its ended touch holds the id, so the
    // new press (and what follows it) waits for the next frame instead of being lost.
    if (const Touch* t = touchById(e.id); e.kind == Event::Kind::PointerDown && t && t->phase == Touch::Phase::Ended)
      break;
    switch (e.kind) {
      case Event::Kind::PointerDown:
        if (touchById(e.id)) break;
        touches_.push_back({e.id, e.position, {}, Touch::Phase::Began});
        changes.push_back({PointerChange::Kind::Down, e.id, e.position});
        break;
      case Event::Kind::PointerMove:
        for (auto& t : touches_)
          if (t.id == e.id) {
            t.delta = t.delta + (e.position - t.position);
            t.position = e.position;
            if (t.phase == Touch::Phase::Stationary) t.phase = Touch::Phase::Moved;
            changes.push_back({PointerChange::Kind::Move, e.id, e.position});
          }
        break;
      case Event::Kind::PointerUp:
        for (auto& t : touches_)
          if (t.id == e.id && t.phase != Touch::Phase::Ended) {
            t.position = e.position;
            t.phase = Touch::Phase::Ended;
            changes.push_back({PointerChange::Kind::Up, e.id, e.position});
          }
        break;
      case Event::Kind::KeyDown:
        if (waits(e, keysWaiting, up_.count(e.key) > 0)) break;
        if (held_.insert(e.key).second) down_.insert(e.key);
        break;
      case Event::Kind::KeyUp:
        if (waits(e, keysWaiting, down_.count(e.key) > 0)) break;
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
  later.insert(later.end(), std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(taken)),
               std::make_move_iterator(queue_.end()));
  queue_ = std::move(later);
  if (!touches_.empty()) pointer_ = touches_.front().position;
  return changes;
}

}  // namespace snow
