#include "platform/render/camera.h"

#include <cmath>

#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace snow {

void Camera::describe(ClassBuilder<Camera>& b) {
  b.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("antiAliasing", &Camera::antiAliasing)
      .value("aspect", [](const Camera& c) { return c.aspect(); });
}

float Camera::aspect() const {
  const DeviceInfo& d = engine().device();
  if (d.screenWidth <= 0 || d.screenHeight <= 0) return 1;
  return static_cast<float>(d.screenWidth) / static_cast<float>(d.screenHeight);
}

Vec3 Camera::worldToViewport(Vec3 world) const {
  Vec3 local = transform().inverseTransformDirection(world - transform().position());
  float depth = local.z;
  // A field of view outside (0, 180) has no projection; keep the numbers finite.
  float fov = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 60.0f, 1.0f, 179.0f);
  float halfHeight = std::tan(fov * 0.5f * kDeg2Rad);
  float halfWidth = halfHeight * aspect();
  // A point in the camera's own plane projects to infinity: put it far off to its side.
  float d = std::fabs(depth) < 1e-6f ? std::copysign(1e-6f, depth == 0 ? 1.0f : depth) : depth;
  float x = local.x / (d * halfWidth);
  float y = local.y / (d * halfHeight);
  return {0.5f + 0.5f * x, 0.5f + 0.5f * y, depth};
}

bool Camera::isMainCamera() const { return sceneObject().tag == "MainCamera"; }
bool Camera::isLeaving() const { return sceneObject().isDestroyed(); }

void Camera::fillCamera(CameraItem& c, const DrawnPoses& poses) const {
  const Pose drawn = poses.pose(transform());
  c.position = drawn.position;
  c.rotation = drawn.rotation;
  if (std::isfinite(fieldOfView)) c.fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
  if (std::isfinite(nearClip)) c.nearClip = std::max(nearClip, 0.01f);
  if (std::isfinite(farClip)) c.farClip = std::max(farClip, c.nearClip * 2);
  c.antiAliasing = antiAliasing;
}

Camera* Camera::main(const Scene& scene) {
  // Every camera entry of the world is a Camera; the world holds them read-only.
  return const_cast<Camera*>(static_cast<const Camera*>(scene.renderWorld().mainCamera()));
}

}  // namespace snow
