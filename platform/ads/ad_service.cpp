/*
 * Simulates an ad service on the engine's unscaled clock. A slot goes from Idle through Loading to
 * Loaded when onFrameStart finds its load due, then to Showing and back to Idle. Both ad kinds
 * share beginLoad, beginShow and finishShow, and a single showing_ allows one ad on screen at a
 * time. Events are posted to the main-thread queue and find their listener only on delivery, by id
 * or weak pointer, so slot state has already changed when a handler runs.
 */
#include "platform/ads/ad_service.h"

#include <algorithm>
#include <future>

#include "platform/ads/ad_panel.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace snow {

// --- the shared rewarded video ---

int RewardedVideo::subscribe(RewardedVideoEvents events) {
  // Ids count up and are not reused, so an event still queued for a removed listener can't reach a
  // newer one.
  int id = nextId_++;
  listeners_[id] = std::move(events);
  return id;
}

void RewardedVideo::unsubscribe(int id) { listeners_.erase(id); }

void RewardedVideo::load(const std::string&) {
  if (slot_.state == AdSlot::State::Loaded) {
    service_.raiseRewarded("loaded", service_.allRewardedListeners(), [](const RewardedVideoEvents& e) {
      if (e.loaded) e.loaded();
    });
    return;
  }
  service_.beginLoad(slot_);
}

bool RewardedVideo::show(int viewer) {
  AdService::Showing s;
  s.rewardedVideo = true;
  s.viewer = viewer;
  return service_.beginShow(slot_, s);
}

// --- interstitials ---

InterstitialAd::InterstitialAd(AdService& service, std::string adUnit)
    : service_(service), shared_(std::make_shared<Shared>()) {
  shared_->adUnit = std::move(adUnit);
}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::subscribe(InterstitialEvents events) { shared_->events = std::move(events); }

void InterstitialAd::load() {
  // Only an idle slot starts a load. beginLoad itself would accept a Loaded slot and send a ready
  // ad back to Loading.
  if (shared_->slot.state == AdSlot::State::Idle) service_.beginLoad(shared_->slot);
}

bool InterstitialAd::isLoaded() const { return shared_->slot.state == AdSlot::State::Loaded; }

bool InterstitialAd::show() {
  AdService::Showing s;
  // Stored as a weak pointer, so a showing doesn't keep the ad object's state alive.
  s.interstitial = shared_;
  return service_.beginShow(shared_->slot, s);
}

const std::string& InterstitialAd::adUnit() const { return shared_->adUnit; }

// --- the service ---

AdService::AdService(Engine& engine, Timing timing) : engine_(engine), timing_(timing), rewarded_(*this) {}

AdService::~AdService() { shutdown(); }

void AdService::start(const std::string& appId) {
  if (stopped_ || appId.empty()) return;
  appId_ = appId;
  engine_.log().info("ad service: started for application " + appId);
}

std::unique_ptr<InterstitialAd> AdService::createInterstitial(const std::string& adUnit) {
  std::unique_ptr<InterstitialAd> ad(new InterstitialAd(*this, adUnit));
  // Entries of ads that are gone are dropped here, so the list doesn't grow with each ad
  // requested.
  interstitials_.erase(
      std::remove_if(interstitials_.begin(), interstitials_.end(), [](const auto& w) { return w.expired(); }),
      interstitials_.end());
  interstitials_.push_back(ad->shared_);
  return ad;
}

void AdService::beginLoad(AdSlot& slot) {
  if (stopped_ || slot.state == AdSlot::State::Loading || slot.state == AdSlot::State::Showing) return;
  slot.state = AdSlot::State::Loading;
  // With the default timing, a load begun at 10.0 s is due at 10.5 s; onFrameStart settles it in
  // the first frame at or after that.
  slot.due = engine_.time().unscaledTime() + timing_.load;
}

bool AdService::beginShow(AdSlot& slot, Showing showing) {
  // showing_ is shared by both kinds, so a loaded interstitial is refused while a rewarded video
  // is on, and the other way round.
  if (stopped_ || slot.state != AdSlot::State::Loaded || showing_) return false;
  if (outcomes_.show == AdShowOutcome::ShowsNothing) {
    // As a service whose presentation silently fails: the ad stays ready, nothing is heard.
    engine_.log().info("ad service: the ad showed nothing");
    // Returns true although no event will follow, so a caller can't take true as a promise of
    // "closed".
    return true;
  }
  slot.state = AdSlot::State::Showing;
  double now = engine_.time().unscaledTime();
  showing.startedAt = now;
  showing.endsAt = now + timing_.show;
  // Only the closing moment moves; endsAt keeps the full length. Started at 10 with default
  // timing, a closes-early ad ends at 11.5 while its countdown still runs towards 15.
  showing.closesAt = outcomes_.show == AdShowOutcome::ClosesEarly ? now + timing_.closeEarly : showing.endsAt;
  // Must be set before openPanel, whose first refresh reads the times from showing_.
  showing_ = showing;
  openPanel(showing.rewardedVideo);
  if (showing.rewardedVideo) {
    raiseRewarded("opening", {showing.viewer}, [](const RewardedVideoEvents& e) {
      if (e.opening) e.opening();
    });
    raiseRewarded("started", {showing.viewer}, [](const RewardedVideoEvents& e) {
      if (e.started) e.started();
    });
  } else {
    raiseInterstitial("opening", showing.interstitial, [](const InterstitialEvents& e) {
      if (e.opening) e.opening();
    });
  }
  return true;
}

void AdService::finishShow(bool watched) {
  if (!showing_) return;
  // Copied before the reset, because the viewer and the ad are still needed to address the closing
  // events.
  Showing s = *showing_;
  showing_.reset();
  closePanel();
  if (s.rewardedVideo) {
    // The slot is idle again before the events are posted, so a "closed" handler can call load()
    // at once and have it start.
    rewarded_.slot_.state = AdSlot::State::Idle;
    // "rewarded" is posted ahead of "closed", so a listener knows of its reward by the time it
    // hears the ad has gone.
    if (watched)
      raiseRewarded("rewarded", {s.viewer}, [](const RewardedVideoEvents& e) {
        if (e.rewarded) e.rewarded(kRewardType, kRewardAmount);
      });
    raiseRewarded("closed", {s.viewer}, [](const RewardedVideoEvents& e) {
      if (e.closed) e.closed();
    });
  } else {
    if (auto ad = s.interstitial.lock()) ad->slot.state = AdSlot::State::Idle;
    // Raised even when its object is gone, so the drop is logged.
    raiseInterstitial("closed", s.interstitial, [](const InterstitialEvents& e) {
      if (e.closed) e.closed();
    });
  }
}

void AdService::closeShowing() {
  // The clock decides, not the tap: CLOSE at 3 of 5 seconds pays nothing, while a tap at or after
  // endsAt counts as watched.
  if (showing_) finishShow(engine_.time().unscaledTime() >= showing_->endsAt);
}

void AdService::leaveApplication() {
  if (!showing_) return;
  if (showing_->rewardedVideo)
    raiseRewarded("left application", {showing_->viewer}, [](const RewardedVideoEvents& e) {
      if (e.leftApplication) e.leftApplication();
    });
  else
    raiseInterstitial("left application", showing_->interstitial, [](const InterstitialEvents& e) {
      if (e.leftApplication) e.leftApplication();
    });
}

float AdService::secondsLeft() const {
  if (!showing_) return 0;
  return static_cast<float>(std::max(0.0, showing_->endsAt - engine_.time().unscaledTime()));
}

void AdService::finishLoad(AdSlot& slot, const std::function<void(bool loaded)>& raiseResult) {
  // Called for each slot every frame; it acts only once per load, since it moves the slot out of
  // Loading.
  if (slot.state != AdSlot::State::Loading || engine_.time().unscaledTime() < slot.due) return;
  slot.state = outcomes_.loads ? AdSlot::State::Loaded : AdSlot::State::Idle;
  raiseResult(outcomes_.loads);
}

void AdService::onFrameStart() {
  if (stopped_) return;
  finishLoad(rewarded_.slot_, [this](bool loaded) {
    if (loaded)
      raiseRewarded("loaded", allRewardedListeners(), [](const RewardedVideoEvents& e) {
        if (e.loaded) e.loaded();
      });
    else
      raiseRewarded("failed to load", allRewardedListeners(), [](const RewardedVideoEvents& e) {
        if (e.failedToLoad) e.failedToLoad(kNoFillMessage);
      });
  });
  for (const auto& weak : interstitials_) {
    auto ad = weak.lock();
    if (!ad) continue;
    // Capturing ad by reference is enough here: finishLoad calls the lambda before it returns, and
    // raiseInterstitial takes its own weak pointer.
    finishLoad(ad->slot, [this, &ad](bool loaded) {
      if (loaded)
        raiseInterstitial("loaded", ad, [](const InterstitialEvents& e) {
          if (e.loaded) e.loaded();
        });
      else
        raiseInterstitial("failed to load", ad, [](const InterstitialEvents& e) {
          if (e.failedToLoad) e.failedToLoad(kNoFillMessage);
        });
    });
  }
  if (!showing_) return;
  if (engine_.time().unscaledTime() >= showing_->closesAt) finishShow(outcomes_.show == AdShowOutcome::Rewards);
  // A full-screen ad stays over a change of scene, as the service's own screen would.
  else if (!panel_) openPanel(showing_->rewardedVideo);
}

void AdService::onAfterUpdates() {
  if (Text* t = countdown_.get()) t->text = adCountdownText(secondsLeft());
  // The length test prevents a division by zero when the show time is set to 0.
  if (Image* p = progress_.get(); p && showing_ && showing_->endsAt > showing_->startedAt)
    p->setFillAmount(static_cast<float>((engine_.time().unscaledTime() - showing_->startedAt) /
                                        (showing_->endsAt - showing_->startedAt)));
}

void AdService::shutdown() {
  // Set for good: start, beginLoad, beginShow and onFrameStart all turn back on it. The destructor
  // calls shutdown too, and a second call changes nothing.
  stopped_ = true;
  showing_.reset();
}

std::vector<int> AdService::allRewardedListeners() const {
  std::vector<int> ids;
  for (const auto& [id, events] : rewarded_.listeners_) ids.push_back(id);
  return ids;
}

void AdService::raise(const std::string& what, std::function<bool()> deliver) {
  MainThreadQueue& queue = engine_.mainThread();
  Log& log = engine_.log();
  // One worker at a time, waited for: events keep their order, and a run repeats exactly.
  std::async(std::launch::async, [&queue, &log, what, deliver = std::move(deliver)] {
    queue.post([&log, what, deliver] {
      if (!deliver()) log.info("ad event \"" + what + "\" dropped: its listener went with its scene");
    });
  }).wait();
}

void AdService::raiseRewarded(const std::string& what, std::vector<int> to,
                              std::function<void(const RewardedVideoEvents&)> event) {
  if (to.empty()) return;  // nobody was listening: nothing to hand over
  raise("rewarded video " + what, [this, to = std::move(to), event = std::move(event)] {
    bool heard = false;
    for (int id : to) {
      // Looked up each time: a handler may unsubscribe another while the event goes round.
      auto it = rewarded_.listeners_.find(id);
      if (it == rewarded_.listeners_.end()) continue;
      // A copy, because a handler may unsubscribe itself, which erases the map entry and would
      // destroy the function while it runs.
      RewardedVideoEvents copy = it->second;
      event(copy);
      // Counts as heard even if the listener left this handler empty; only a listener that has
      // gone makes the event be logged as dropped.
      heard = true;
    }
    return heard;
  });
}

void AdService::raiseInterstitial(const std::string& what, std::weak_ptr<InterstitialAd::Shared> to,
                                  std::function<void(const InterstitialEvents&)> event) {
  raise("interstitial " + what, [weak = std::move(to), event = std::move(event)] {
    // The lock keeps the ad's state alive until the handler returns, even if the handler deletes
    // the ad.
    auto ad = weak.lock();
    if (!ad) return false;
    InterstitialEvents copy = ad->events;
    event(copy);
    return true;
  });
}

void AdService::openPanel(bool rewarded) {
  if (!engine_.hasScene()) return;
  AdPanelParts parts = makeAdPanel(
      engine_.scene(), rewarded, [this] { closeShowing(); }, [this] { leaveApplication(); });
  panel_ = parts.root;
  countdown_ = parts.countdown;
  progress_ = parts.progress;
  // Fills in the countdown and bar at once instead of leaving the panel at its starting values
  // until the next update.
  onAfterUpdates();
}

void AdService::closePanel() {
  // The panel may have gone with its scene already; then there is nothing to destroy and only the
  // references are cleared.
  if (SceneObject* p = panel_.get()) engine_.scene().destroy(*p);
  panel_ = nullptr;
  countdown_ = nullptr;
  progress_ = nullptr;
}

}  // namespace snow
