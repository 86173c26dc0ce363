/*
 * Turns pointer drags and pinches into a smoothed orbit around a target. The frame step handles
 * only the pinch, setting the zoom goal and the Zooming flag; the after-frame step reads that
 * flag, so a pinch does not also turn the camera. It then smooths the distance, computes the ideal
 * orbit point from it and smooths the position towards that point. Each smoothed value keeps its
 * own velocity between frames.
 */
#include "garage/OrbitCamera.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"

namespace snow {

void OrbitCamera::describe(ClassBuilder<OrbitCamera>& b) {
  b.field("TargetLookAt", &OrbitCamera::TargetLookAt)
      .field("Distance", &OrbitCamera::Distance)
      .field("DistanceMin", &OrbitCamera::DistanceMin)
      .field("DistanceMax", &OrbitCamera::DistanceMax)
      .field("startingDistance", &OrbitCamera::startingDistance)
      .field("desiredDistance", &OrbitCamera::desiredDistance)
      .field("mouseX", &OrbitCamera::mouseX)
      .field("mouseY", &OrbitCamera::mouseY)
      .field("X_MouseSensitivity", &OrbitCamera::X_MouseSensitivity)
      .field("Y_MouseSensitivity", &OrbitCamera::Y_MouseSensitivity)
      .field("MouseWheelSensitivity", &OrbitCamera::MouseWheelSensitivity)
      .field("Y_MinLimit", &OrbitCamera::Y_MinLimit)
      .field("Y_MaxLimit", &OrbitCamera::Y_MaxLimit)
      .field("DistanceSmooth", &OrbitCamera::DistanceSmooth)
      .field("velocityDistance", &OrbitCamera::velocityDistance)
      .field("desiredPosition", &OrbitCamera::desiredPosition)
      .field("X_Smooth", &OrbitCamera::X_Smooth)
      .field("Y_Smooth", &OrbitCamera::Y_Smooth)
      .field("velX", &OrbitCamera::velX)
      .field("velY", &OrbitCamera::velY)
      .field("velZ", &OrbitCamera::velZ)
      .field("position", &OrbitCamera::position)
      .field("Zooming", &OrbitCamera::Zooming)
      .field("Work", &OrbitCamera::Work)
      .field("startxp", &OrbitCamera::startxp)
      .field("startyp", &OrbitCamera::startyp)
      .operation("WorkOn", &OrbitCamera::WorkOn)
      .operation("WorkOff", &OrbitCamera::WorkOff)
      .operation("Reset", &OrbitCamera::Reset);
}

float OrbitCamera::ClampAngle(float angle, float min, float max) {
  // Bounded: a huge or non-finite angle is brought into range by the clamp alone.
  for (int i = 0; i < 8 && (angle < -360 || angle > 360); ++i) {
    // Wrapping comes before the clamp so that whole turns do not count: 725 becomes 365, then 5,
    // and limits of -10 and 60 leave it at 5 instead of 60.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
  }
  return std::clamp(angle, min, max);
}

// With a smoothing time of 0.05 s and a 0.025 s frame, x is 1 and decay about 0.37, so a 10 m gap
// starting at rest shrinks to about 7.4 m. A frame of 0 s gives decay 1 and leaves the value where
// it was.
float OrbitCamera::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps the division below finite when the smoothing time is 0 or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

void OrbitCamera::onFirstFrame() {
  float d = distance(transform().position(), TargetLookAt->position());
  // A camera placed beyond the limit widens it, so the first pinch does not pull it in: a start at
  // 25 m raises a limit of 20 to 25.
  if (d > DistanceMax) DistanceMax = d;
  Distance = startingDistance = desiredDistance = d;
  mouseX = mouseY = 0;
  position = transform().position();
  Work = true;
}

void OrbitCamera::Reset() {
  mouseX = mouseY = 0;
  // The current distance is set along with its goal, so the zoom does not glide back; the position
  // still does.
  desiredDistance = Distance = startingDistance;
}

void OrbitCamera::onFrame() {
  if (!Work) return;
  const Input& in = engine().input();
  if (in.touchCount() != 2) {
    Zooming = false;
    return;
  }
  Zooming = true;
  const Touch& a = in.touch(0);
  const Touch& b = in.touch(1);
  // Taking each finger's delta off its position gives last frame's gap. Spreading from 200 to 201
  // pixels at sensitivity 5 brings the goal 5 m closer.
  float previousGap = ((a.position - a.delta) - (b.position - b.delta)).length();
  float gap = (a.position - b.position).length();
  desiredDistance = std::clamp(desiredDistance + (previousGap - gap) * MouseWheelSensitivity, DistanceMin, DistanceMax);
}

void OrbitCamera::onAfterFrame() {
  const Input& in = engine().input();
  bool held = in.pointerHeld();
  bool wentDown = held && !wasHeld_;
  // Updated even while the camera is off, so a release in that time is noticed and the next press
  // counts as new.
  wasHeld_ = held;
  if (!Work || !TargetLookAt) return;
  Vec2 p = in.pointerPosition();
  // Starting the drag at the press point makes its first step 0 instead of a jump from where the
  // last drag ended.
  if (wentDown) {
    startxp = p.x;
    startyp = p.y;
  }
  if (!Zooming && held) {
    mouseX -= X_MouseSensitivity * (startxp - p.x);
    mouseY += Y_MouseSensitivity * (startyp - p.y);
    startxp = p.x;
    startyp = p.y;
  }
  // The stored pitch itself is limited, so dragging past a limit builds up nothing that must be
  // dragged back first.
  mouseY = ClampAngle(mouseY, Y_MinLimit, Y_MaxLimit);
  float dt = time().deltaTime();
  Distance = SmoothDamp(Distance, desiredDistance, velocityDistance, DistanceSmooth, dt);
  Vec3 target = TargetLookAt->position();
  // With yaw and pitch 0 this is the point Distance behind the target on the z axis; the rotation
  // swings it around the target.
  desiredPosition = target + Quat::euler(mouseY, mouseX, 0) * Vec3{0, 0, -Distance};
  position.x = SmoothDamp(position.x, desiredPosition.x, velX, X_Smooth, dt);
  position.y = SmoothDamp(position.y, desiredPosition.y, velY, Y_Smooth, dt);
  position.z = SmoothDamp(position.z, desiredPosition.z, velZ, X_Smooth, dt);
  transform().setPosition(position);
  transform().lookAt(target);
}

}  // namespace snow
