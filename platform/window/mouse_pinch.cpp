/*
 * Turns wheel turns and right-button drags into two queued touch pointers. Either gesture starts
 * with place(), moves the fingers through spread() and ends in release(), and the mode keeps the
 * two from mixing. update() must run once per pump ahead of the events, as its counter decides
 * when lifted fingers may go down again.
 */
#include "platform/window/mouse_pinch.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/ui_events.h"

namespace snow {

MousePinch::MousePinch(Engine& engine) : engine_(engine), input_(engine.input()) {}

bool MousePinch::onControl(Vec2 p) const {
  return engine_.hasScene() && engine_.ui().hit(engine_.scene(), p) != nullptr;
}

Vec2 MousePinch::finger(int i) const { return {centre_.x + (i == 0 ? -gap_ : gap_) / 2, centre_.y}; }

bool MousePinch::place(Vec2 centre) {
  Vec2 keep = centre_;
  centre_ = centre;
  gap_ = kStartGap;
  if (onControl(centre_) || onControl(finger(0)) || onControl(finger(1))) {
    centre_ = keep;
    return false;
  }
  // Fingers lifted in this same pump, as when a drag takes over from the wheel, go down in the
  // next update().
  if (liftPump_ == pump_) waiting_ = true;
  else putDown();
  return true;
}

void MousePinch::putDown() {
  gap_ = kStartGap;
  for (int i = 0; i < 2; ++i) input_.queuePointerDown(kFirstFingerId + i, finger(i));
  down_ = true;
  waiting_ = false;
}

void MousePinch::lift() {
  if (!down_) return;
  for (int i = 0; i < 2; ++i) input_.queuePointerUp(kFirstFingerId + i, finger(i));
  down_ = false;
  liftPump_ = pump_;
}

void MousePinch::spread(float pixels) {
  if (!std::isfinite(pixels) || pixels == 0) return;
  if (!down_) {
    // Movement that arrives before the fingers are down is saved for update().
    pending_ += pixels;
    return;
  }
  float gap = gap_ + pixels;
  float clamped = std::clamp(gap, kMinGap, kMaxGap);
  if (clamped != gap_) {
    // Both fingers move, each by half: the centre stays where the mouse is.
    gap_ = clamped;
    for (int i = 0; i < 2; ++i) input_.queuePointerMove(kFirstFingerId + i, finger(i));
  }
  // At a gap of 380, 40 more stops at 400 and owes 20; the next update() starts again at 160 and
  // spreads to 180.
  if (gap != clamped) {
    pending_ = gap - clamped;
    lift();
    waiting_ = true;
  }
}

void MousePinch::wheel(Vec2 at, float notches, double now) {
  if (mode_ == Mode::Drag) return;
  if (mode_ == Mode::None) {
    if (!place(at)) return;
    mode_ = Mode::Wheel;
  }
  lastWheel_ = now;
  spread(notches * kPixelsPerNotch);
}

void MousePinch::rightDown(Vec2 at) {
  if (mode_ == Mode::Wheel) release();
  if (mode_ != Mode::None || !place(at)) return;
  mode_ = Mode::Drag;
  dragY_ = at.y;
}

void MousePinch::rightMove(Vec2 at) {
  if (mode_ != Mode::Drag) return;
  spread(at.y - dragY_);
  dragY_ = at.y;
}

void MousePinch::rightUp() {
  if (mode_ == Mode::Drag) release();
}

void MousePinch::update(double now) {
  ++pump_;
  if (mode_ == Mode::Wheel && now - lastWheel_ >= kWheelRest) {
    release();
    return;
  }
  if (waiting_ && mode_ != Mode::None) {
    putDown();
    float owed = pending_;
    // Cleared before spread(), which may store a new remainder.
    pending_ = 0;
    spread(owed);
  }
}

void MousePinch::release() {
  lift();
  mode_ = Mode::None;
  waiting_ = false;
  pending_ = 0;
}

}  // namespace snow
