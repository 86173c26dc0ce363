#pragma once
#include <map>
#include <set>
#include <string>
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

/// Pointer, touch and key state for the frame. The window front end or an input script queue
/// events; they take effect at the start of the next frame.
class Input {
 public:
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
  void setAxis(const std::string& name, float value);
  /// The axis's last value, 0 when never set.
  float axis(const std::string& name) const;

  /// Engine: applies the queued events and returns the pointer changes of this frame.
  std::vector<PointerChange> beginFrame();

 private:
  struct Event {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp } kind;
    int id = 0;
    Vec2 position;
    std::string key;
  };
  std::vector<Event> queue_;
  std::vector<Touch> touches_;
  std::vector<int> ended_;
  Vec2 pointer_;
  std::set<std::string> held_, down_, up_;
  std::map<std::string, float, std::less<>> axes_;
};

}  // namespace snow
