/*
 * Makes a solid's mesh and a plain material on first use and keeps both, rebuilding the mesh or
 * recolouring the material when the fields behind them differ.
 */
#include "platform/render/shape_renderer.h"

namespace snow {

const Mesh* ShapeRenderer::activeMesh() {
  if (mesh) return mesh.get();
  if (!ownedMesh_ || madeShape_ != shape || !(madeSize_ == size) || !(madeOffset_ == offset)) {
    SolidShape s = shape == Shape::Box        ? SolidShape::Box
                   : shape == Shape::Cylinder ? SolidShape::Cylinder
                                              : SolidShape::Sphere;
    ownedMesh_ = Mesh::generate("Shape", s, size.isFinite() ? size : Vec3::one());
    MeshData d = ownedMesh_->data();
    // The offset is baked into the vertices, so changing it costs a rebuild; a non-finite one
    // leaves the solid as generated.
    if (offset.isFinite())
      for (MeshVertex& v : d.vertices) v.position += offset;
    ownedMesh_->setData(std::move(d));
    madeShape_ = shape;
    madeSize_ = size;
    madeOffset_ = offset;
  }
  return ownedMesh_.get();
}

Material* ShapeRenderer::fallbackMaterial() const {
  if (!plain_) plain_ = std::make_unique<Material>("Shape");
  if (!(plain_->color() == color)) plain_->setColor(color);
  return plain_.get();
}

}  // namespace snow
