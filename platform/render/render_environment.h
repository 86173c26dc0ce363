#pragma once
#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

/// A scene's sky and fog. The sky material's "_Tint" colours the sky; fog fades what is far
/// into `fogColor`. Without one in the scene the front end uses its own clear-day look.
class RenderEnvironment : public Component {
 public:
  /// Shader kind "Sky"; its "_Tint" multiplies the sky's colours.
  Ref<Material> skybox;
  bool fog = true;
  Color fogColor{0.82f, 0.86f, 0.91f, 1};
  /// 1/m; exponential squared fog. 0 uses the camera's far clip.
  float fogDensity = 0;
  Color ambientSky{0.50f, 0.54f, 0.61f, 1};
  Color ambientGround{0.40f, 0.41f, 0.44f, 1};

  static void describe(ClassBuilder<RenderEnvironment>& b) {
    b.field("skybox", &RenderEnvironment::skybox)
        .field("fog", &RenderEnvironment::fog)
        .field("fogColor", &RenderEnvironment::fogColor)
        .field("fogDensity", &RenderEnvironment::fogDensity)
        .field("ambientSky", &RenderEnvironment::ambientSky)
        .field("ambientGround", &RenderEnvironment::ambientGround);
  }
};

}  // namespace snow
