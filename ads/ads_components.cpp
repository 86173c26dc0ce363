#include "ads/ads_components.h"

#include "ads/RewardedAd.h"
#include "ads/pushRaiting.h"
#include "platform/component_type.h"

namespace snow {

void registerAdsComponents(ComponentRegistry& r) {
  r.add<pushRaiting>("pushRaiting");
  r.add<RewardedAd>("RewardedAd");
}

}  // namespace snow
