#pragma once
#include "platform/component_type.h"

namespace snow {

/// Starts the ad service with the game's advertising identifier.
class InitAds : public Component {
 public:
  void onFirstFrame() override;
  static void describe(ClassBuilder<InitAds>& b);

  /// The application's advertising identifier (a setting; the stand-in takes any).
  static constexpr const char* kAppId = "snowhaul-app";
};

}  // namespace snow
