#include "ads/ads_components.h"

#include "ads/pushRaiting.h"
#include "platform/component_type.h"

namespace snow {

void registerAdsComponents(ComponentRegistry& r) { r.add<pushRaiting>("pushRaiting"); }

}  // namespace snow
