#pragma once
#include "platform/component_type.h"

namespace snow {

class RewardedVideo;

/// Keeps one rewarded video loaded, shows the reward button while one is ready, and pays the
/// reward of the video shown: 25 units of fuel (type 0) or the mission's extra reward.
class RewardedAd : public Component {
 public:
  /// The shared rewarded-video object of the ad service.
  RewardedVideo* rewardBasedVideo = nullptr;
  bool _adLoaded = false;
  /// Shown when a video is asked for and none is ready.
  Ref<SceneObject> AdError;
  /// Active exactly while a video is ready.
  Ref<SceneObject> BonusButton;
  /// 0 fuel, anything else the extra mission reward.
  int RewardType = 0;

  void WatchAd(int _rewardType);
  void RequestRewardBasedVideo();
  void onFirstFrame() override;
  void onFrame() override;
  void onDestroyed() override;
  static void describe(ClassBuilder<RewardedAd>& b);

  /// Units of fuel a watched fuel video adds.
  static constexpr float kFuelReward = 25;
  /// The rewarded-video ad unit (a setting; the stand-in takes any).
  static constexpr const char* kAdUnit = "snowhaul-rewarded-video";

 private:
  void rewarded(const std::string& type, double amount);
  int subscription_ = 0;
};

}  // namespace snow
