#include "platform/render/shape_renderer.h"

#include "platform/render/render_world.h"
#include "platform/scene.h"

namespace snow {

// Shapes of the same size and colour share their mesh and material, so a row of posts is one
// instanced draw.
const Mesh* ShapeRenderer::activeMesh() {
  if (mesh) return mesh.get();
  SolidShape s = shape == Shape::Box        ? SolidShape::Box
                 : shape == Shape::Cylinder ? SolidShape::Cylinder
                                            : SolidShape::Sphere;
  return &scene().renderWorld().sharedSolid(s, size, offset);
}

Material* ShapeRenderer::fallbackMaterial() const { return &scene().renderWorld().sharedPlain("Shape", color); }

}  // namespace snow
