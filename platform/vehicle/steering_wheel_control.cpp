/*
 * Turns one pointer's drag round the wheel's centre into a wheel angle and a steering value from
 * -1 to 1. A press claims the wheel and notes the pointer's bearing, drags add up the changes in
 * bearing, and after release onFrame winds the angle back to zero. Code that changes angle_ calls
 * show() afterwards, so the picture matches the value.
 */
#include "platform/vehicle/steering_wheel_control.h"

#include <cmath>

#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {
namespace {

// Closer to the centre than this the direction of the pointer means nothing.
constexpr float kDeadRadius = 4;  // pixels

// Gives the short way round, in [-180, 180): a drag from 179 to -179 differs by -358, which
// becomes 2.
float wrap180(float deg) {
  float d = std::fmod(deg + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

}  // namespace

void SteeringWheelControl::describe(ClassBuilder<SteeringWheelControl>& b) {
  b.field("maxAngle", &SteeringWheelControl::maxAngle)
      .field("returnSpeed", &SteeringWheelControl::returnSpeed)
      .value("angle", [](const SteeringWheelControl& w) { return w.angle(); })
      .value("steering", [](const SteeringWheelControl& w) { return w.steering(); });
}

float SteeringWheelControl::steering() const {
  // The negated test also turns away NaN, so the division below has a positive, finite divisor.
  if (!(maxAngle > 0) || !std::isfinite(maxAngle)) return 0;
  return std::clamp(angle_ / maxAngle, -1.0f, 1.0f);
}

bool SteeringWheelControl::pointerAngle(Vec2 screen, float& deg) const {
  Vec3 c = sceneObject().rectTransform() ? sceneObject().rectTransform()->worldCenter() : transform().position();
  Vec2 d{screen.x - c.x, screen.y - c.y};
  if (d.length() < kDeadRadius) return false;
  deg = std::atan2(d.y, d.x) * kRad2Deg;
  return true;
}

void SteeringWheelControl::onPointerDown(const PointerEventData& e) {
  // A second finger on the wheel does not take it from the first.
  if (held_) return;
  held_ = true;
  pointerId_ = e.pointerId;
  havePointer_ = pointerAngle(e.position, lastPointer_);
}

void SteeringWheelControl::onDrag(const PointerEventData& e) {
  if (!held_ || e.pointerId != pointerId_) return;
  float a;
  if (!pointerAngle(e.position, a)) return;
  if (havePointer_) {
    // Screen angles grow counter-clockwise; turning the wheel clockwise steers right.
    float limit = std::isfinite(maxAngle) ? std::max(0.0f, maxAngle) : 0.0f;
    // Movement past the limit is dropped while lastPointer_ still advances, so turning back
    // responds at once.
    angle_ = std::clamp(angle_ - wrap180(a - lastPointer_), -limit, limit);
    show();
  }
  // After a press in the dead centre, the first usable bearing only sets the reference, so the
  // wheel does not jump.
  lastPointer_ = a;
  havePointer_ = true;
}

void SteeringWheelControl::onPointerUp(const PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  held_ = false;
  pointerId_ = -1;
  havePointer_ = false;
}

void SteeringWheelControl::onDeactivate() {
  held_ = false;
  pointerId_ = -1;
  havePointer_ = false;
  angle_ = 0;
  show();
}

void SteeringWheelControl::onFrame() {
  if (held_ || angle_ == 0) return;
  float speed = std::isfinite(returnSpeed) ? std::max(0.0f, returnSpeed) : 0.0f;
  angle_ = moveTowards(angle_, 0, speed * time().unscaledDeltaTime());
  show();
}

void SteeringWheelControl::show() { transform().setLocalEulerAngles({0, 0, -angle_}); }

}  // namespace snow
