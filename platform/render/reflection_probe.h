#pragma once
#include <algorithm>
#include <cmath>

#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

/// Stands in for a reflection probe: its intensity brightens what it lights, and each
/// re-render is counted, so code that wakes it can be checked.
class ReflectionProbe : public Component, public EnvironmentSource {
 public:
  enum class RefreshMode { OnAwake, EveryFrame, ViaScripting };
  float intensity = 1;
  RefreshMode refreshMode = RefreshMode::ViaScripting;

  /// Asks for a re-render (counted).
  void renderProbe() { ++renderCount_; }
  int renderCount() const { return renderCount_; }

  void onActivate() override {
    if (refreshMode == RefreshMode::OnAwake) renderProbe();
  }
  void onAfterFrame() override {
    if (refreshMode == RefreshMode::EveryFrame) renderProbe();
  }
  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addEnvironment(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  Part environmentPart() const override { return Part::Probe; }
  bool fillEnvironment(RenderList& list) const override {
    if (!std::isfinite(intensity)) return false;
    list.ambient.probe = std::clamp(intensity, 0.0f, 4.0f);
    return true;
  }

  static void describe(ClassBuilder<ReflectionProbe>& b) {
    b.field("intensity", &ReflectionProbe::intensity)
        .field("refreshMode", &ReflectionProbe::refreshMode, {"OnAwake", "EveryFrame", "ViaScripting"})
        .operation("RenderProbe", &ReflectionProbe::renderProbe)
        .value("renderCount", [](const ReflectionProbe& p) { return p.renderCount(); });
  }

 private:
  int renderCount_ = 0;
  RenderHandle drawn_ = 0;
};

}  // namespace snow
