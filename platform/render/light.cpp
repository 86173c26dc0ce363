/*
 * Copies a light's settings into a render item, using the pose its object is drawn at and turning
 * numbers that are not finite into 0.
 */
#include "platform/render/light.h"

#include <algorithm>
#include <cmath>

#include "platform/transform.h"

namespace snow {

void Light::fillLight(LightItem& item, const DrawnPoses& poses) const {
  const Pose drawn = poses.pose(transform());
  item.directional = type == Type::Directional;
  item.direction = (drawn.rotation * Vec3::forward()).normalized();
  item.position = drawn.position;
  item.color = color;
  // std::max alone would let infinity through, so the finite test comes first.
  item.intensity = std::isfinite(intensity) ? std::max(intensity, 0.0f) : 0.0f;
  item.range = std::isfinite(range) ? std::max(range, 0.0f) : 0.0f;
  item.shadows = shadows != Shadows::None;
  item.shadowStrength = std::isfinite(shadowStrength) ? clamp01(shadowStrength) : 0.0f;
}

}  // namespace snow
