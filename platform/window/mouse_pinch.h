#pragma once
// A two-finger pinch made with a mouse: the wheel, or a drag with the right button held, moves
// two pointers apart or together about the mouse through the same input path as real touches,
// so whatever zooms on a pinch (the garage's orbit camera) zooms in the window. No SDL here.
#include "platform/math.h"

namespace snow {

class Engine;
class Input;

class MousePinch {
 public:
  /// Ids of the two stand-in fingers, clear of the mouse (0) and of real fingers' small ids.
  static constexpr int kFirstFingerId = 0x7fff0000;
  /// Pixels the fingers' gap grows per wheel notch away from the user (and shrinks towards).
  static constexpr float kPixelsPerNotch = 40;
  /// s without a wheel turn after which the fingers of a wheel pinch lift.
  static constexpr double kWheelRest = 0.3;
  /// Pixels between the fingers as they go down, and the range they stay in: at either end
  /// they lift and go down afresh, as a hand would to pinch on.
  static constexpr float kStartGap = 160, kMinGap = 40, kMaxGap = 400;

  /// Feeds `engine`'s input. A pinch never begins with its centre or a finger over a control
  /// of the user interface that takes pointers: a finger would press it.
  explicit MousePinch(Engine& engine);

  /// The wheel turned by `notches` (positive away from the user: spread, zoom in) with the
  /// mouse at `at` (screen pixels from the bottom left) at time `now` (s).
  void wheel(Vec2 at, float notches, double now);
  /// The right button went down, the mouse moved with it held (up spreads), or it came up.
  void rightDown(Vec2 at);
  void rightMove(Vec2 at);
  void rightUp();
  /// Once per pumped frame, before that frame's events: lifts a wheel pinch that has rested,
  /// puts down fingers that lifted in an earlier frame and are still wanted.
  void update(double now);
  /// Lifts both fingers now (the window lost focus).
  void release();
  /// Both stand-in fingers are down.
  bool fingersDown() const { return down_; }

 private:
  enum class Mode { None, Wheel, Drag };
  bool place(Vec2 centre);
  void putDown();
  void spread(float pixels);
  void lift();
  Vec2 finger(int i) const;

  bool onControl(Vec2 p) const;

  Engine& engine_;
  Input& input_;
  Mode mode_ = Mode::None;
  bool down_ = false;
  Vec2 centre_;
  float gap_ = kStartGap;
  // A pointer that went up is gone only from the next frame: fingers lifted in this pump wait
  // for the next one to go down again, owing the spread asked of them meanwhile.
  bool waiting_ = false;
  float pending_ = 0;
  long pump_ = 0, liftPump_ = -1;
  double lastWheel_ = 0;
  float dragY_ = 0;
};

}  // namespace snow
