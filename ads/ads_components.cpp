/*
 * Registers the ad components and the store-rating one, each under a string equal to its class
 * name, which must be kept in step by hand.
 */
#include "ads/ads_components.h"

#include "ads/InitAds.h"
#include "ads/InterstitialAD.h"
#include "ads/MobileTutorialCheck.h"
#include "ads/RewardedAd.h"
#include "ads/pushRaiting.h"

namespace snow {

void registerAdsComponents(ComponentRegistry& r) {
  r.add<pushRaiting>("pushRaiting");
  r.add<RewardedAd>("RewardedAd");
  r.add<InitAds>("InitAds");
  r.add<InterstitialAD>("InterstitialAD");
  r.add<MobileTutorialCheck>("MobileTutorialCheck");
}

}  // namespace snow
