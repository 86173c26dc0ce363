/*
 * Converts between directions, quaternions and Euler angles, and measures the angle between two
 * rotations. The conversions assume the order of Quat::euler in the header, Z then X then Y, so a
 * change there must be repeated in eulerAngles.
 */
#include "platform/math.h"

namespace snow {

Quat Quat::lookRotation(Vec3 dir, Vec3 up) {
  Vec3 f = dir.normalized();
  if (f.lengthSquared() < 1e-12f) return {};
  Vec3 r = cross(up, f);
  // Looking straight along `up` leaves no sideways axis, so +z stands in for it: dir (0, 1, 0)
  // gives r = (-1, 0, 0).
  if (r.lengthSquared() < 1e-12f) r = cross(Vec3::forward(), f);
  if (r.lengthSquared() < 1e-12f) r = Vec3::right();
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f, to a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times one quaternion component, picked so that it is not near
  // zero; after a half turn w is 0 and the first formula would fail.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

static float wrap360(float deg) {
  float d = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;  // keep a rounding error from showing as 359.9999
  return d;
}

Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): q = Y * X * Z.
  Quat q = normalized();
  float sx = 2.0f * (q.w * q.x - q.y * q.z);
  sx = std::clamp(sx, -1.0f, 1.0f);
  float ex, ey, ez;
  // With X at 90 degrees either way, Y and Z turn about the same line, so Y takes the whole turn
  // and Z reads 0.
  if (std::fabs(sx) > 0.99999f) {
    ex = std::copysign(90.0f, sx);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sx) * kRad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

float angleBetween(Quat a, Quat b) {
  // q and -q are the same rotation, so the sign of w is dropped; w = -1 must give 0 degrees, not
  // 360.
  Quat d = a.inverse() * b;
  float w = std::clamp(std::fabs(d.normalized().w), 0.0f, 1.0f);
  return 2.0f * std::acos(w) * kRad2Deg;
}

}  // namespace snow
