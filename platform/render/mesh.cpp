#include "platform/render/mesh.h"

#include <cmath>
#include <vector>

namespace snow {

std::unique_ptr<Mesh> Mesh::generate(std::string name, SolidShape shape, Vec3 size, int segments) {
  segments = std::clamp(segments, 3, 256);
  MeshData d;
  switch (shape) {
    case SolidShape::Box: d = unitBox(); break;
    case SolidShape::Cylinder: d = unitCylinderX(segments); break;
    case SolidShape::Sphere: d = unitSphere(std::max(3, segments / 2), segments); break;
    case SolidShape::Plane: d = unitPlane(); break;
  }
  Vec3 s = size.isFinite() ? size : Vec3::one();
  Vec3 inv{s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
  for (MeshVertex& v : d.vertices) {
    v.position = v.position.scaled(s);
    // Normals of a stretched solid bend the other way.
    Vec3 n = v.normal.scaled(inv).normalized();
    v.normal = n.lengthSquared() > 0 ? n : v.normal;
  }
  return std::make_unique<Mesh>(std::move(name), std::move(d));
}

void Mesh::setData(MeshData data) {
  data_ = std::move(data);
  measure();
  ++version_;
}

void Mesh::setVertexColor(Color c) {
  for (MeshVertex& v : data_.vertices) v.color = c;
  ++version_;
}

void Mesh::measure() {
  if (data_.vertices.empty()) {
    min_ = max_ = {};
    return;
  }
  min_ = max_ = data_.vertices.front().position;
  for (const MeshVertex& v : data_.vertices) {
    min_ = {std::min(min_.x, v.position.x), std::min(min_.y, v.position.y), std::min(min_.z, v.position.z)};
    max_ = {std::max(max_.x, v.position.x), std::max(max_.y, v.position.y), std::max(max_.z, v.position.z)};
  }
}

}  // namespace snow
