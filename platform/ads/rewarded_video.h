#pragma once
// A local stand-in for the advertising service's rewarded video: loading takes a short wait, a
// shown "video" plays for a short wait and then rewards, is skipped, or a load fails, as set.
// Its events are raised on a worker thread, as a network service's would be, and reach the game
// through the engine's main-thread queue: subscribers are only ever called on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services.h"

namespace snow {

class Engine;

enum class RewardedVideoOutcome { Rewarded, Skipped, FailedToLoad };

/// What a subscriber hears; any of them may be empty.
struct RewardedVideoEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failedToLoad;
  std::function<void()> opening, started;
  /// Reward type and amount as the service reports them.
  std::function<void(const std::string& type, double amount)> rewarded;
  std::function<void()> closed, leftApplication;
};

/// The shared rewarded-video object (an engine service).
class RewardedVideoService : public Service {
 public:
  /// Seconds of real (unscaled engine) time a load and a showing take.
  RewardedVideoService(Engine& engine, float loadSeconds = 0.5f, float showSeconds = 2.0f);
  ~RewardedVideoService() override;

  /// How the next loads and showings end.
  void setOutcome(RewardedVideoOutcome o) { outcome_ = o; }
  RewardedVideoOutcome outcome() const { return outcome_; }
  /// Registers handlers until `unsubscribe(id)`; a handler gone before its event arrives is not called.
  int subscribe(RewardedVideoEvents events);
  void unsubscribe(int id);

  /// Starts loading a video for `adUnit` (again while one loads: nothing new).
  void load(const std::string& adUnit);
  bool isLoaded() const { return state_ == State::Loaded; }
  bool isShowing() const { return state_ == State::Showing; }
  /// Shows the loaded video; false when none is loaded.
  bool show();

  /// Raises the events that are due (their worker has posted them before this frame's queue runs).
  void onFrameStart() override;
  void shutdown() override;

  /// What a rewarded video reports.
  static constexpr const char* kRewardType = "coins";
  static constexpr double kRewardAmount = 10;
  static constexpr const char* kNoFillMessage = "No fill";

 private:
  enum class State { Idle, Loading, Loaded, Showing };
  /// Runs `raise` on a worker thread, which hands the event to the main thread.
  void raise(std::function<void(const RewardedVideoEvents&)> event, std::function<void()> onMain = {});
  void deliver(const std::function<void(const RewardedVideoEvents&)>& event);

  Engine& engine_;
  float loadSeconds_, showSeconds_;
  RewardedVideoOutcome outcome_ = RewardedVideoOutcome::Rewarded;
  State state_ = State::Idle;
  double due_ = 0;
  std::map<int, RewardedVideoEvents> subscribers_;
  int nextId_ = 1;
  bool stopped_ = false;
};

}  // namespace snow
