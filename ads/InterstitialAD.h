#pragma once
#include <memory>

#include "platform/ads/ad_service.h"
#include "platform/component_type.h"

namespace snow {

/// Keeps one interstitial ad loaded and shows it when the user interface asks.
class InterstitialAD : public Component {
 public:
  /// The current interstitial ad object; each request makes a new one.
  std::unique_ptr<InterstitialAd> interstitial;
  bool _adLoaded = false;

  void RequestInterstitial();
  void ShowAd();
  void onFirstFrame() override;
  static void describe(ClassBuilder<InterstitialAD>& b);

  /// The interstitial ad unit (a setting; the stand-in takes any).
  static constexpr const char* kAdUnit = "snowhaul-interstitial";
};

}  // namespace snow
