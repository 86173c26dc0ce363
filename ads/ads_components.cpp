/*
 * Adds the rating and rewarded-video components to the registry by name.
 */
#include "ads/ads_components.h"

#include "ads/RewardedAd.h"
#include "ads/pushRaiting.h"

namespace snow {

void registerAdsComponents(ComponentRegistry& r) {
  r.add<pushRaiting>("pushRaiting");
  r.add<RewardedAd>("RewardedAd");
}

}  // namespace snow
