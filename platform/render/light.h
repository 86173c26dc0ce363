#pragma once
#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

/// A light of the render model. A directional light shines along its transform's forward;
/// the first active directional one is the sun and casts the shadows.
class Light : public Component, public LightSource {
 public:
  enum class Type { Directional, Point };
  enum class Shadows { None, Hard, Soft };
  Type type = Type::Directional;
  Color color{1, 1, 1, 1};
  /// 1 is the light's plain colour.
  float intensity = 1;
  /// m, how far a point light reaches.
  float range = 10;
  Shadows shadows = Shadows::Soft;
  /// 0 (no shade) to 1 (full shade).
  float shadowStrength = 1;

  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addLight(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  void fillLight(LightItem& item, const DrawnPoses& poses) const override;

  static void describe(ClassBuilder<Light>& b) {
    b.field("type", &Light::type, {"Directional", "Point"})
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows, {"None", "Hard", "Soft"})
        .field("shadowStrength", &Light::shadowStrength);
  }

 private:
  RenderHandle drawn_ = 0;
};

}  // namespace snow
