#pragma once
#include "platform/render/mesh_renderer.h"

namespace snow {

/// A mesh renderer whose mesh is a generated solid of `size` at `offset`, coloured `color`
/// unless a material is set: how vehicles and props look until they have models. Shapes of the
/// same look share their mesh and material, so they draw together; code that changes one of
/// those fields after it shows calls `markChanged()`.
class ShapeRenderer : public MeshRenderer {
 public:
  /// A bevel is a box with chamfered edges, a tyre a treaded wheel (both solids of SolidShape).
  enum class Shape { Box, Cylinder, Sphere, Bevel, Tyre };
  Shape shape = Shape::Box;
  /// m, full size; a cylinder's and a tyre's axis is its local x (wheels).
  Vec3 size{1, 1, 1};
  Vec3 offset;
  Color color{0.8f, 0.8f, 0.8f, 1};

  const Mesh* activeMesh() override;
  static void describe(ClassBuilder<ShapeRenderer>& b) {
    b.field("shape", &ShapeRenderer::shape, {"Box", "Cylinder", "Sphere", "Bevel", "Tyre"})
        .field("size", &ShapeRenderer::size)
        .field("offset", &ShapeRenderer::offset)
        .field("color", &ShapeRenderer::color);
    describeRenderer(b);
  }

 protected:
  Material* fallbackMaterial() const override;
};

}  // namespace snow
