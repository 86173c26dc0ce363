#include "platform/render/shape_renderer.h"

#include "platform/render/render_world.h"
#include "platform/scene.h"

namespace snow {

// Shapes of the same size and colour share their mesh and material, so a row of posts is one
// instanced draw.
const Mesh* ShapeRenderer::activeMesh() {
  if (mesh) return mesh.get();
  SolidShape s = SolidShape::Box;
  switch (shape) {
    case Shape::Box: s = SolidShape::Box; break;
    case Shape::Cylinder: s = SolidShape::Cylinder; break;
    case Shape::Sphere: s = SolidShape::Sphere; break;
    case Shape::Bevel: s = SolidShape::Bevel; break;
    case Shape::Tyre: s = SolidShape::Tyre; break;
  }
  return &scene().renderWorld().sharedSolid(s, size, offset);
}

Material* ShapeRenderer::fallbackMaterial() const { return &scene().renderWorld().sharedPlain("Shape", color); }

}  // namespace snow
