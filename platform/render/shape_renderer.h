#pragma once
#include "platform/component_type.h"

namespace snow {

/// A simple solid drawn at its transform: how vehicles and props look until real models exist.
class ShapeRenderer : public Component {
 public:
  enum class Shape { Box, Cylinder, Sphere };
  Shape shape = Shape::Box;
  /// m, full size; a cylinder's axis is its local x (wheels).
  Vec3 size{1, 1, 1};
  Vec3 offset;
  Color color{0.8f, 0.8f, 0.8f, 1};
  static void describe(ClassBuilder<ShapeRenderer>& b) {
    b.field("shape", &ShapeRenderer::shape, {"Box", "Cylinder", "Sphere"})
        .field("size", &ShapeRenderer::size)
        .field("offset", &ShapeRenderer::offset)
        .field("color", &ShapeRenderer::color);
  }
};

}  // namespace snow
