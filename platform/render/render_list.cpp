/*
 * Holds the matrix and visibility maths for drawing, and builds the render list by passing
 * interpolated physics poses to the render world's snapshot.
 */
#include "platform/render/render_list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/drawn_poses.h"
#include "platform/physics/physics_scene.h"
#include "platform/render/render_world.h"
#include "platform/scene.h"

namespace snow {

// Scales first, then rotates, then moves. Storage is by column, so the translation sits in
// elements 12 to 14, where transformPoint reads it.
Mat4 Mat4::trs(Vec3 p, Quat r, Vec3 s) {
  Vec3 x = r * Vec3{s.x, 0, 0}, y = r * Vec3{0, s.y, 0}, z = r * Vec3{0, 0, s.z};
  Mat4 out;
  float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
  std::copy(v, v + 16, out.m);
  return out;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The product applies the right-hand matrix first, then this one.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

// Tests a bounding sphere against the view, with aspect as width over height. It may keep a sphere
// just outside a corner, since each plane is tested alone.
bool inView(const CameraItem& camera, float aspect, Vec3 centre, float radius) {
  if (!centre.isFinite() || !std::isfinite(radius)) return true;  // drawn rather than lost
  const Vec3 v = centre - camera.position;
  const Vec3 forward = camera.rotation * Vec3::forward(), up = camera.rotation * Vec3::up();
  const Vec3 right = camera.rotation * Vec3::right();
  const float z = dot(v, forward);
  if (z < camera.nearClip - radius || z > camera.farClip + radius) return false;
  // Each side plane passes through the eye; its distance to the centre against the radius.
  const float tanV = std::tan(camera.fieldOfView * kDeg2Rad / 2), tanH = tanV * aspect;
  auto inside = [&](float off, float tanHalf) {
    // Signed distance to the side plane, negative outside. With a half-angle tangent of 1, depth
    // 10 and offset 12 it is about -1.41, so radius 2 is kept and radius 1 is not.
    return (z * tanHalf - std::fabs(off)) / std::sqrt(1 + tanHalf * tanHalf) >= -radius;
  };
  return inside(dot(v, right), tanH) && inside(dot(v, up), tanV);
}

// The first directional light in list order wins, and the pointer is into that list, so it must
// not outlive it.
const LightItem* RenderList::sun() const {
  for (const LightItem& l : lights)
    if (l.directional) return &l;
  return nullptr;
}

void RenderListBuilder::build(Scene& scene, Vec2 screen, RenderList& out, const RenderListOptions& options) {
  // Bodies (and what rides on them) between their last two physics steps.
  const DrawnPoses poses =
      scene.hasPhysics() ? scene.physics().drawnPoses(scene.engine().time().physicsShare()) : DrawnPoses{};
  // Without physics the poses are default-made, and the same call serves both cases.
  scene.renderWorld().snapshot(screen, out, options.debugColliders, poses, options.lodBias);
}

}  // namespace snow
