#pragma once
#include "platform/component_type.h"

namespace snow {

/// Fog that lies in the low ground: thickest below `height` and thinning above it.
class HeightFog : public Component {
 public:
  enum class UpdateMode { OnLoad, Realtime };
  /// 0 (none) to 1 (thick); the weather raises it.
  float intensity = 0;
  UpdateMode updateMode = UpdateMode::OnLoad;
  /// m above the world's origin where the fog thins out.
  float height = 20;
  Color color{0.86f, 0.89f, 0.93f, 1};

  /// What the front end shows: fixed at the first frame when the mode is OnLoad.
  float shownIntensity() const { return updateMode == UpdateMode::Realtime || !loaded_ ? intensity : loadedIntensity_; }
  /// Going back to OnLoad evaluates the effect once more, with the intensity it has now.
  void setUpdateMode(UpdateMode mode) {
    if (mode == UpdateMode::OnLoad) {
      loaded_ = true;
      loadedIntensity_ = intensity;
    }
    updateMode = mode;
  }
  void onFirstFrame() override {
    loaded_ = true;
    loadedIntensity_ = intensity;
  }
  static void describe(ClassBuilder<HeightFog>& b) {
    b.field("intensity", &HeightFog::intensity)
        .field("updateMode", &HeightFog::updateMode, {"OnLoad", "Realtime"})
        .field("height", &HeightFog::height)
        .field("color", &HeightFog::color)
        .value("shownIntensity", [](const HeightFog& f) { return f.shownIntensity(); });
  }

 private:
  bool loaded_ = false;
  float loadedIntensity_ = 0;
};

}  // namespace snow
