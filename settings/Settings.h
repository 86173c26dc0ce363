#pragma once
#include "platform/asset.h"
#include "platform/component_type.h"

namespace snow {

/// The settings component. For now its post-processing switches: re-applying the saved
/// colour-lookup and depth-of-field choices, and the depth of field's two modes.
class Settings : public Component {
 public:
  /// The post-processing profile, remembered from the scene's volume.
  Ref<VolumeProfile> volumeProfile;

  /// Colour lookup on exactly when "_lut" is 1, depth of field exactly when "_bloom" is 1.
  void SetVolume();
  /// Depth of field in its Gaussian mode (in-cab view, on foot); its active flag stays.
  void GausianDof();
  /// Depth of field in its Bokeh mode (outside view); its active flag stays.
  void BokefDof();

  static void describe(ClassBuilder<Settings>& b);

 private:
  VolumeProfile& takeProfile();
  PostEffect& effect(VolumeProfile& profile, const char* kind);
};

}  // namespace snow
