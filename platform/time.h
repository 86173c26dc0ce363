#pragma once
#include <cstdint>

namespace snow {

/// The engine's clocks. Game time follows the time scale; real (unscaled) time does not.
class Time {
 public:
  /// Seconds of game time this frame; during a physics step, the step length.
  float deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  /// Game time since start, seconds.
  double time() const { return time_; }
  /// Real time since start, seconds.
  double unscaledTime() const { return unscaledTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  std::int64_t frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  bool inPhysicsStep() const { return inPhysicsStep_; }
  /// 0..1: the share of a fixed step of game time still owed after this frame's steps. What is
  /// drawn stands that far between the last two steps' poses; game logic never needs it.
  float physicsShare() const { return physicsShare_; }

  /// A long stall (a debugger, a slow load) never becomes more than this much game time in one frame.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

 private:
  friend class Engine;
  void beginFrame(float unscaledDt) {
    unscaledDeltaTime_ = unscaledDt;
    float clamped = unscaledDt > kMaximumDeltaTime ? kMaximumDeltaTime : unscaledDt;
    deltaTime_ = clamped * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDt;
    ++frameCount_;
  }
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
  double time_ = 0, unscaledTime_ = 0;
  std::int64_t frameCount_ = 0;
  int targetFrameRate_ = -1;
  bool inPhysicsStep_ = false;
  float physicsShare_ = 0;
};

}  // namespace snow
