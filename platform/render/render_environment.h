#pragma once
#include "platform/component_type.h"
#include "platform/render/material.h"
#include "platform/render/render_world.h"

namespace snow {

/// A scene's sky and fog. The sky material's "_Tint" colours the sky; fog fades what is far
/// into `fogColor`. Without one in the scene the front end uses its own clear-day look.
class RenderEnvironment : public Component, public EnvironmentSource {
 public:
  /// Shader kind "Sky"; its "_Tint" multiplies the sky's colours.
  Ref<Material> skybox;
  bool fog = true;
  Color fogColor{0.82f, 0.86f, 0.91f, 1};
  /// 1/m; exponential squared fog. 0 uses the camera's far clip.
  float fogDensity = 0;
  Color ambientSky{0.50f, 0.54f, 0.61f, 1};
  Color ambientGround{0.40f, 0.41f, 0.44f, 1};

  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addEnvironment(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  Part environmentPart() const override { return Part::SkyAndFog; }
  bool fillEnvironment(RenderList& list) const override;

  static void describe(ClassBuilder<RenderEnvironment>& b) {
    b.field("skybox", &RenderEnvironment::skybox)
        .field("fog", &RenderEnvironment::fog)
        .field("fogColor", &RenderEnvironment::fogColor)
        .field("fogDensity", &RenderEnvironment::fogDensity)
        .field("ambientSky", &RenderEnvironment::ambientSky)
        .field("ambientGround", &RenderEnvironment::ambientGround);
  }

 private:
  RenderHandle drawn_ = 0;
};

}  // namespace snow
