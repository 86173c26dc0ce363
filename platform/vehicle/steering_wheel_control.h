#pragma once
// The on-screen steering wheel of the wheel driving mode.
#include "platform/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// Goes on the wheel's image: dragging round its centre turns it up to ±`maxAngle`, and it
/// springs back to straight ahead once let go. Its transform turns with it.
class SteeringWheelControl : public Component, public PointerHandler {
 public:
  /// deg of wheel turn for full lock either way.
  float maxAngle = 180;
  /// deg/s it turns back when released.
  float returnSpeed = 360;

  /// deg, positive turned right (clockwise on screen).
  float angle() const { return angle_; }
  /// -1 (left) .. 1 (right): the angle over the maximum.
  float steering() const;
  bool held() const { return held_; }

  unsigned pointerKinds() const override { return Down | Up | Drag; }
  void onPointerDown(const PointerEventData& e) override;
  void onDrag(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onDeactivate() override;
  void onFrame() override;
  static void describe(ClassBuilder<SteeringWheelControl>& b);

 private:
  /// deg of the pointer round the wheel's centre, counter-clockwise from the right; false at the centre.
  bool pointerAngle(Vec2 screen, float& deg) const;
  void show();
  float angle_ = 0;
  float lastPointer_ = 0;
  bool havePointer_ = false;
  bool held_ = false;
  int pointerId_ = -1;
};

}  // namespace snow
