/*
 * Starts the registered ad service with the fixed application identifier on the component's first
 * frame, or logs an error when there is none.
 */
#include "ads/InitAds.h"

#include "platform/ads/ad_service.h"
#include "platform/engine.h"
#include "platform/scene_object.h"

namespace snow {

void InitAds::describe(ClassBuilder<InitAds>&) {}

void InitAds::onFirstFrame() {
  if (auto* ads = engine().services().find<AdService>()) ads->start(kAppId);
  else log().errorOnce("InitAds.service", sceneObject().path() + " (InitAds): no ad service is registered");
}

}  // namespace snow
