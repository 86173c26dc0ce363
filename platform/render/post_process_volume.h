#pragma once
#include <string>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

/// Applies a post-processing profile to the picture: colour lookup as a colour grade; depth of
/// field as a blur with distance, Gaussian (from a start to an end distance) or Bokeh (a lens
/// focused at a distance).
class PostProcessVolume : public Component, public EnvironmentSource {
 public:
  Ref<VolumeProfile> profile;

  /// The effect's on/off as the profile has it (false when the profile lacks it).
  bool effectActive(std::string_view kind) const {
    VolumeProfile* p = profile.get();
    PostEffect* e = p ? p->find(kind) : nullptr;
    return e && e->active;
  }
  /// "Gaussian", "Bokeh", or "" without a depth-of-field effect.
  std::string depthOfFieldMode() const {
    VolumeProfile* p = profile.get();
    PostEffect* e = p ? p->find("DepthOfField") : nullptr;
    return e ? e->mode : "";
  }
  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addEnvironment(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  Part environmentPart() const override { return Part::Post; }
  bool fillEnvironment(RenderList& list) const override;

  static void describe(ClassBuilder<PostProcessVolume>& b) {
    b.field("profile", &PostProcessVolume::profile)
        .value("colorLookup", [](const PostProcessVolume& v) { return v.effectActive("ColorLookup"); })
        .value("depthOfField", [](const PostProcessVolume& v) { return v.effectActive("DepthOfField"); })
        .value("depthOfFieldMode", [](const PostProcessVolume& v) { return v.depthOfFieldMode(); });
  }

 private:
  RenderHandle drawn_ = 0;
};

}  // namespace snow
