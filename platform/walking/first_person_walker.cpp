/*
 * Turns the named input axes into movement on foot: the walker yaws and moves the body, and the
 * camera pitches its own object separately. Both turns share one helper that reconciles sticks
 * with drags. The walker switches input to the on-foot context while active, and each frame turns
 * first, so the step follows the new heading.
 */
#include "platform/walking/first_person_walker.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/character_controller.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace snow {
namespace {

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Level direction of unit length, or zero when the vector points straight up or down.
Vec3 flat(Vec3 v) {
  v.y = 0;
  float len = v.length();
  return len > 1e-6f ? v * (1 / len) : Vec3{};
}

}  // namespace

// A held stick is a rate and needs the frame time: 120 deg/s over 1/60 s is 2 degrees. A drag is
// already this frame's amount, so scaling it by time would make turning depend on the frame rate.
float walkingAmount(const Input& in, const std::string& axis, float rate, float perUnit, float dt) {
  if (in.actionInUse(axis)) return in.action(axis) * finiteOr(rate, 0) * dt;
  return in.axis(axis) * finiteOr(perUnit, 0);
}

void FirstPersonWalker::describe(ClassBuilder<FirstPersonWalker>& b) {
  b.field("walkSpeed", &FirstPersonWalker::walkSpeed, rule::minimum(0))
      .field("degreesPerUnit", &FirstPersonWalker::degreesPerUnit)
      .field("stickTurnRate", &FirstPersonWalker::stickTurnRate, rule::minimum(0))
      .field("gravity", &FirstPersonWalker::gravity, rule::minimum(0))
      .value("fallSpeed", [](const FirstPersonWalker& w) { return w.fallSpeed(); });
}

// May stay null, in which case the frame step moves the transform directly, with no gravity.
void FirstPersonWalker::onCreate() { capsule_ = getComponent<CharacterController>(); }

void FirstPersonWalker::onActivate() {
  fallSpeed_ = 0;
  engine().input().setContext(InputContext::OnFoot);
}

void FirstPersonWalker::onDeactivate() {
  // Falls back to the menu only if on-foot is still current, so a context set by something else in
  // the meantime survives.
  if (engine().input().context() == InputContext::OnFoot) engine().input().setContext(InputContext::Menu);
}

void FirstPersonWalker::onFrame() {
  float dt = time().deltaTime();
  if (dt <= 0) return;
  const Input& in = engine().input();
  float turn = walkingAmount(in, "yRot", stickTurnRate, degreesPerUnit, dt);
  // Multiplied on the left, so the turn is about the world's vertical even if the body is tilted.
  if (turn != 0) transform().setRotation(Quat::angleAxis(turn, Vec3::up()) * transform().rotation());

  // Walking axes are levels from either source, so the speed and frame time are applied once,
  // further down.
  auto level = [&in](const char* axis) { return in.actionInUse(axis) ? in.action(axis) : in.axis(axis); };
  Vec2 walk{finiteOr(level("xWalk"), 0), finiteOr(level("yWalk"), 0)};
  // Diagonal keys walk no faster than one.
  if (float len = walk.length(); len > 1) walk = walk * (1 / len);
  Vec3 step = (flat(transform().right()) * walk.x + flat(transform().forward()) * walk.y) *
              (std::max(0.0f, finiteOr(walkSpeed, 0)) * dt);
  if (!capsule_) {
    transform().setPosition(transform().position() + step);
    return;
  }
  // A small push down keeps it on the ground walking down a slope.
  fallSpeed_ = capsule_->isGrounded() ? 0.5f : fallSpeed_ + std::max(0.0f, finiteOr(gravity, 0)) * dt;
  // Falling builds up from the grounded 0.5: one second in the air at 9.81 gives about 10.3 m/s.
  step.y -= fallSpeed_ * dt;
  capsule_->move(step);
}

void LookCamera::describe(ClassBuilder<LookCamera>& b) {
  b.field("degreesPerUnit", &LookCamera::degreesPerUnit)
      .field("stickTurnRate", &LookCamera::stickTurnRate, rule::minimum(0))
      .field("minPitch", &LookCamera::minPitch, rule::range(-90, 90))
      .field("maxPitch", &LookCamera::maxPitch, rule::range(-90, 90))
      .value("pitch", [](const LookCamera& c) { return c.pitch(); });
}

// Stepping out looks straight ahead.
void LookCamera::onActivate() {
  pitch_ = 0;
  transform().setLocalEulerAngles({0, 0, 0});
}

void LookCamera::onFrame() {
  float dt = time().deltaTime();
  if (dt <= 0) return;
  float amount = walkingAmount(engine().input(), "xRot", stickTurnRate, degreesPerUnit, dt);
  // Sorted because std::clamp needs its lower limit first, so swapped limits still work.
  float lo = std::min(minPitch, maxPitch), hi = std::max(minPitch, maxPitch);
  // The clamped value is what is stored, so pushing on past a limit builds up nothing to undo: 79
  // plus 5 stops at 80, and turning back responds at once.
  pitch_ = std::clamp(pitch_ + amount, finiteOr(lo, -80), finiteOr(hi, 80));
  // A positive turn about x looks down.
  transform().setLocalEulerAngles({-pitch_, 0, 0});
}

}  // namespace snow
