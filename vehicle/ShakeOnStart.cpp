/*
 * Swings the z angle while a countdown started on activation runs, then moves it back to zero at
 * the same rate.
 */
#include "vehicle/ShakeOnStart.h"

#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void ShakeOnStart::describe(ClassBuilder<ShakeOnStart>& b) {
  b.field("ShakeTime", &ShakeOnStart::ShakeTime)
      .field("_countTimer", &ShakeOnStart::_countTimer)
      .field("ShakeAmount", &ShakeOnStart::ShakeAmount)
      .field("ShakeSpeed", &ShakeOnStart::ShakeSpeed)
      .field("shakeAngle", &ShakeOnStart::shakeAngle);
}

void ShakeOnStart::onFrame() {
  const float dt = time().deltaTime();
  if (_countTimer > 0) {
    _countTimer -= dt;
    // With ShakeAmount 5, pingPong runs 0..10 and the subtraction centres it on -5..5; at 100
    // deg/s a full cycle takes 0.2 s.
    shakeAngle.z = pingPong(static_cast<float>(time().time()) * ShakeSpeed, 2 * ShakeAmount) - ShakeAmount;
  } else {
    shakeAngle.z = moveTowards(shakeAngle.z, 0, ShakeSpeed * dt);
  }
  transform().setLocalEulerAngles(shakeAngle);
}

}  // namespace snow
