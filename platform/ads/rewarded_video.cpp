/*
 * Runs a rewarded video as a timed state machine: load() and show() set a state and a due time,
 * and onFrameStart() moves on once unscaled engine time reaches it. Events go through raise(),
 * whose worker posts the delivery to the main-thread queue. The state changes at once but handlers
 * hear of it when the queue runs, so isLoaded() can be true before `loaded` is called.
 */
#include "platform/ads/rewarded_video.h"

#include <future>

#include "platform/engine.h"

namespace snow {

RewardedVideoService::RewardedVideoService(Engine& engine, float loadSeconds, float showSeconds)
    : engine_(engine), loadSeconds_(loadSeconds), showSeconds_(showSeconds) {}

RewardedVideoService::~RewardedVideoService() { shutdown(); }

int RewardedVideoService::subscribe(RewardedVideoEvents events) {
  int id = nextId_++;
  subscribers_[id] = std::move(events);
  return id;
}

void RewardedVideoService::unsubscribe(int id) { subscribers_.erase(id); }

void RewardedVideoService::load(const std::string&) {
  // A call while a video is already loaded goes through: the state returns to Loading, and show()
  // refuses until the new wait ends.
  if (stopped_ || state_ == State::Loading || state_ == State::Showing) return;
  state_ = State::Loading;
  due_ = engine_.time().unscaledTime() + loadSeconds_;
}

bool RewardedVideoService::show() {
  if (stopped_ || state_ != State::Loaded) return false;
  state_ = State::Showing;
  due_ = engine_.time().unscaledTime() + showSeconds_;
  raise([](const RewardedVideoEvents& e) {
    if (e.opening) e.opening();
  });
  raise([](const RewardedVideoEvents& e) {
    if (e.started) e.started();
  });
  return true;
}

void RewardedVideoService::deliver(const std::function<void(const RewardedVideoEvents&)>& event) {
  // A copy: a handler may subscribe or unsubscribe while the event goes round.
  auto subscribers = subscribers_;
  // Looking the id up again skips a handler that an earlier one removed in this round; one added
  // meanwhile first hears the next event.
  for (const auto& [id, events] : subscribers)
    if (subscribers_.count(id)) event(events);
}

void RewardedVideoService::raise(std::function<void(const RewardedVideoEvents&)> event, std::function<void()> onMain) {
  MainThreadQueue& queue = engine_.mainThread();
  // One worker at a time, waited for: events keep their order, and a run repeats exactly.
  std::async(std::launch::async, [this, &queue, event = std::move(event), onMain = std::move(onMain)] {
    queue.post([this, event, onMain] {
      if (onMain) onMain();
      deliver(event);
    });
  }).wait();
}

void RewardedVideoService::onFrameStart() {
  if (stopped_ || engine_.time().unscaledTime() < due_) return;
  if (state_ == State::Loading) {
    // The outcome is read when the wait ends, so setOutcome() still counts during a load.
    if (outcome_ == RewardedVideoOutcome::FailedToLoad) {
      state_ = State::Idle;
      raise([](const RewardedVideoEvents& e) {
        if (e.failedToLoad) e.failedToLoad(kNoFillMessage);
      });
    } else {
      state_ = State::Loaded;
      raise([](const RewardedVideoEvents& e) {
        if (e.loaded) e.loaded();
      });
    }
  } else if (state_ == State::Showing) {
    // Idle before the events go out, so a handler for them can already call load() for the next
    // video.
    state_ = State::Idle;
    if (outcome_ == RewardedVideoOutcome::Rewarded)
      raise([](const RewardedVideoEvents& e) {
        if (e.rewarded) e.rewarded(kRewardType, kRewardAmount);
      });
    raise([](const RewardedVideoEvents& e) {
      if (e.closed) e.closed();
    });
  }
}

void RewardedVideoService::shutdown() { stopped_ = true; }

}  // namespace snow
