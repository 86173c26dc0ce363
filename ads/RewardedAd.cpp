/*
 * Connects the ad service's shared rewarded video to the game's rewards. The first frame
 * subscribes and loads, events keep the loaded flag, and onFrame copies that flag to the bonus
 * button. WatchAd notes which reward is wanted and shows the video; the rewarded event pays it
 * later. Both the rewarded and the closed events request another load.
 */
#include "ads/RewardedAd.h"

#include <algorithm>

#include "core/chosen_vehicle.h"
#include "core/prefs_store.h"
#include "missions/QuestManger.h"
#include "platform/ads/ad_service.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "vehicle/VehicleController.h"

namespace snow {

void RewardedAd::describe(ClassBuilder<RewardedAd>& b) {
  b.field("_adLoaded", &RewardedAd::_adLoaded)
      .field("AdError", &RewardedAd::AdError)
      .field("BonusButton", &RewardedAd::BonusButton)
      .field("RewardType", &RewardedAd::RewardType)
      .operation("WatchAd", &RewardedAd::WatchAd)
      .operation("RequestRewardBasedVideo", &RewardedAd::RequestRewardBasedVideo);
}

void RewardedAd::onFirstFrame() {
  auto* ads = engine().services().find<AdService>();
  if (!ads) {
    log().errorOnce("RewardedAd.service", sceneObject().path() + " (RewardedAd): no ad service is registered");
    return;
  }
  rewardBasedVideo = &ads->rewardedVideo();
  Log& l = log();
  RewardedVideoEvents e;
  e.loaded = [this] {
    _adLoaded = true;
    log().info("HandleRewardBasedVideoLoaded event received");
  };
  e.failedToLoad = [&l](const std::string& m) {
    l.info("HandleRewardBasedVideoFailedToLoad event received with message: " + m);
  };
  e.opening = [&l] { l.info("HandleRewardBasedVideoOpened event received"); };
  e.started = [&l] { l.info("HandleRewardBasedVideoStarted event received"); };
  e.leftApplication = [&l] { l.info("HandleRewardBasedVideoLeftApplication event received"); };
  e.rewarded = [this](const std::string& type, double amount) { rewarded(type, amount); };
  e.closed = [this] {
    log().info("HandleRewardBasedVideoClosed event received");
    RequestRewardBasedVideo();
  };
  // The id is kept for two uses: WatchAd passes it to show, and onDestroyed unsubscribes with it.
  subscription_ = rewardBasedVideo->subscribe(std::move(e));
  RequestRewardBasedVideo();
}

void RewardedAd::onDestroyed() {
  // The video belongs to the service, and several handlers capture this, so they must be detached
  // before the component is gone.
  if (rewardBasedVideo && subscription_) rewardBasedVideo->unsubscribe(subscription_);
  subscription_ = 0;
}

void RewardedAd::RequestRewardBasedVideo() {
  _adLoaded = false;
  if (rewardBasedVideo) rewardBasedVideo->load(kAdUnit);
}

void RewardedAd::onFrame() {
  // Calls setActive just when the button and the flag differ, not on each frame.
  if (SceneObject* b = BonusButton.get(); b && b->activeSelf() != _adLoaded) b->setActive(_adLoaded);
}

void RewardedAd::WatchAd(int _rewardType) {
  // Stored before showing, because the payment reads it when the rewarded event arrives.
  RewardType = _rewardType;
  // A video another component asked to replace is no longer there to show: the same notice.
  if (_adLoaded && rewardBasedVideo && rewardBasedVideo->show(subscription_)) return;
  if (SceneObject* e = AdError.get()) e->setActive(true);
}

// The type and amount from the service are just logged; what is paid depends on RewardType and the
// game's own constant.
void RewardedAd::rewarded(const std::string& type, double amount) {
  log().info("HandleRewardBasedVideoRewarded event received for " + formatFloat(amount) + " " + type);
  if (RewardType == 0) {
    if (VehicleController* car = scene().findFirst<VehicleController>()) {
      // A tank at 40 goes to 65. The car keeps the whole sum, and the limit applies to the saved
      // number alone.
      car->tankLevel += kFuelReward;
      // The tank may stand over full until its next fuel step; the save holds a full tank at most.
      keys::fuel(chosenVehicle(prefs())).set(prefs(), std::min(car->tankLevel, keys::kFullTank));
    }
  } else if (QuestManger* qm = scene().findFirst<QuestManger>()) {
    qm->ApplyExtra();
  }
  RequestRewardBasedVideo();
}

}  // namespace snow
