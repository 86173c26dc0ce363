#include "platform/render/rope_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rope.h"
#include "platform/scene.h"

namespace snow {
namespace {
constexpr int kMaxSides = 32;
}  // namespace

MeshData RopeRenderer::tube(const std::vector<Vec3>& points) const {
  MeshData d;
  const int n = static_cast<int>(points.size());
  const int k = std::clamp(sides, 3, kMaxSides);
  const float r = std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f;
  if (n < 2 || r <= 0) return d;
  // A frame carried along the rope (each ring's normal is the last one's, turned onto the new
  // tangent), so the tube does not twist where the rope bends.
  Vec3 tangent = Vec3::forward(), normal;
  float along = 0;
  for (int i = 0; i < n; ++i) {
    const Vec3 ahead = points[static_cast<std::size_t>(std::min(i + 1, n - 1))];
    const Vec3 behind = points[static_cast<std::size_t>(std::max(i - 1, 0))];
    // Where points coincide (a rope wound to nothing) the last tangent holds.
    if (Vec3 t = ahead - behind; t.lengthSquared() > 1e-12f) tangent = t.normalized();
    if (i == 0) normal = std::fabs(tangent.y) < 0.9f ? cross(tangent, Vec3::up()) : cross(tangent, Vec3::right());
    normal = (normal - tangent * dot(normal, tangent));
    if (normal.lengthSquared() < 1e-12f) normal = cross(tangent, Vec3::right());
    normal = normal.normalized();
    const Vec3 binormal = cross(tangent, normal);
    if (i > 0) along += (points[static_cast<std::size_t>(i)] - points[static_cast<std::size_t>(i - 1)]).length();
    for (int s = 0; s <= k; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(k);
      Vec3 out = normal * std::cos(a) + binormal * std::sin(a);
      d.vertices.push_back({points[static_cast<std::size_t>(i)] + out * r,
                            out,
                            Color{1, 1, 1, 1},
                            {textureScale.x * static_cast<float>(s) / static_cast<float>(k), textureScale.y * along}});
    }
  }
  const auto ring = static_cast<std::uint32_t>(k + 1);
  for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(n); ++i)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(k); ++s) {
      std::uint32_t a = i * ring + s, b = a + 1, c = a + ring, e = c + 1;
      d.indices.insert(d.indices.end(), {a, c, b, b, c, e});
    }
  return d;
}

void RopeRenderer::onAfterFrame() {
  const Rope* rope = getComponent<Rope>();
  // Made once and written every frame: the render world's instance keeps drawing it.
  if (!ownedMesh_) setMesh(std::make_unique<Mesh>("Rope"));
  if (!rope || !rope->built()) {
    if (!ownedMesh_->data().vertices.empty()) ownedMesh_->setData({});
    return;
  }
  float share = time().physicsShare();
  rope->drawnPoints(share, points_);
  // Into the object's space as it is drawn, which the front end undoes again.
  Pose drawn = scene().physics().drawnPoses(share).pose(transform());
  Vec3 scale = transform().lossyScale();
  auto inverse = [](float v) { return std::fabs(v) > 1e-6f ? 1 / v : 0.0f; };
  Vec3 unscale{inverse(scale.x), inverse(scale.y), inverse(scale.z)};
  Quat back = drawn.rotation.inverse();
  for (Vec3& p : points_) p = (back * (p - drawn.position)).scaled(unscale);
  ownedMesh_->setData(tube(points_));
}

Material* RopeRenderer::fallbackMaterial() const {
  if (!plain_) plain_ = std::make_unique<Material>("Rope");
  if (!(plain_->color() == color)) plain_->setColor(color);
  return plain_.get();
}

}  // namespace snow
