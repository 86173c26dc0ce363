#pragma once
#include "platform/component_type.h"

namespace snow {

/// Stands in for a reflection probe: its intensity brightens what it lights, and each
/// re-render is counted, so code that wakes it can be checked.
class ReflectionProbe : public Component {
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
  static void describe(ClassBuilder<ReflectionProbe>& b) {
    b.field("intensity", &ReflectionProbe::intensity)
        .field("refreshMode", &ReflectionProbe::refreshMode, {"OnAwake", "EveryFrame", "ViaScripting"})
        .operation("RenderProbe", &ReflectionProbe::renderProbe)
        .value("renderCount", [](const ReflectionProbe& p) { return p.renderCount(); });
  }

 private:
  int renderCount_ = 0;
};

}  // namespace snow
