#include "ads/ads_components.h"

#include "ads/pushRaiting.h"

namespace snow {

void registerAdsComponents(ComponentRegistry& r) { r.add<pushRaiting>("pushRaiting"); }

}  // namespace snow
