#pragma once
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace snow {

class Rope;

/// Draws the Rope on its object as a tube through the rope's points, made again every frame
/// where the points are drawn (between the last two physics steps).
class RopeRenderer : public MeshRenderer {
 public:
  /// m, the tube's radius.
  float radius = 0.03f;
  /// Corners around the tube.
  int sides = 6;
  /// Texture repeats around the tube and per metre along it.
  Vec2 textureScale{1, 5};
  /// Without a material.
  Color color{0.18f, 0.17f, 0.16f, 1};

  static void describe(ClassBuilder<RopeRenderer>& b) {
    b.field("radius", &RopeRenderer::radius)
        .field("sides", &RopeRenderer::sides)
        .field("textureScale", &RopeRenderer::textureScale)
        .field("color", &RopeRenderer::color);
    describeRenderer(b);
  }
  void onAfterFrame() override;
  /// The tube through `points` (m, in the object's space) as `radius`, `sides` and
  /// `textureScale` make it.
  MeshData tube(const std::vector<Vec3>& points) const;

 protected:
  Material* fallbackMaterial() const override;

 private:
  std::vector<Vec3> points_;
  mutable std::unique_ptr<Material> plain_;
};

}  // namespace snow
