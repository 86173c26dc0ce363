#pragma once
#include <algorithm>
#include <cmath>

#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

/// Fog that lies in the low ground: thickest below `height` and thinning above it.
class HeightFog : public Component, public EnvironmentSource {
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
  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addEnvironment(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  Part environmentPart() const override { return Part::HeightFog; }
  bool fillEnvironment(RenderList& list) const override {
    list.fog.heightIntensity = std::isfinite(shownIntensity()) ? clamp01(shownIntensity()) : 0.0f;
    list.fog.height = std::isfinite(height) ? height : 20;
    list.fog.heightColor = color;
    return true;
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
  RenderHandle drawn_ = 0;
};

}  // namespace snow
