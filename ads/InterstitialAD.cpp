/*
 * Keeps an interstitial ad in step with a loaded flag. The first frame makes the first request,
 * the loaded event raises the flag, ShowAd needs that flag, and the closed event requests the next
 * ad. A failed load is just logged, so no handler here asks again after one.
 */
#include "ads/InterstitialAD.h"

#include "platform/ads/ad_service.h"
#include "platform/engine.h"
#include "platform/scene_object.h"

namespace snow {

void InterstitialAD::describe(ClassBuilder<InterstitialAD>& b) {
  b.field("_adLoaded", &InterstitialAD::_adLoaded)
      .operation("RequestInterstitial", &InterstitialAD::RequestInterstitial)
      .operation("ShowAd", &InterstitialAD::ShowAd)
      .value("interstitial", [](const InterstitialAD& a) { return a.interstitial != nullptr; });
}

void InterstitialAD::onFirstFrame() { RequestInterstitial(); }

void InterstitialAD::RequestInterstitial() {
  // Lowered before the service lookup, so ShowAd does nothing until a new ad reports itself
  // loaded.
  _adLoaded = false;
  auto* ads = engine().services().find<AdService>();
  if (!ads) {
    log().errorOnce("InterstitialAD.service", sceneObject().path() + " (InterstitialAD): no ad service is registered");
    return;
  }
  interstitial = ads->createInterstitial(kAdUnit);
  // The handlers die with the ad object, and it with this component: a late event finds nobody.
  Log& l = log();
  InterstitialEvents e;
  e.loaded = [this] {
    _adLoaded = true;
    log().info("HandleAdLoaded event received");
  };
  e.failedToLoad = [&l](const std::string& m) { l.info("HandleFailedToReceiveAd event received with message: " + m); };
  e.opening = [&l] { l.info("HandleAdOpened event received"); };
  e.closed = [this] {
    log().info("HandleAdClosed event received");
    RequestInterstitial();
  };
  e.leftApplication = [&l] { l.info("HandleAdLeavingApplication event received"); };
  // Subscribing comes before load, so an event raised during the load call already finds its
  // handler.
  interstitial->subscribe(std::move(e));
  interstitial->load();
}

void InterstitialAD::ShowAd() {
  if (!_adLoaded || !interstitial) return;
  log().info("test2");
  interstitial->show();
}

}  // namespace snow
