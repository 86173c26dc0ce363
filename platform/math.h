/*
 * Vectors, quaternions and colours as plain values, with the arithmetic that the physics code
 * builds on. Quaternions are expected to have unit length: angleAxis makes them so from a non-zero
 * axis, and rotating a vector or taking the inverse relies on it. Products read right to left, the
 * right operand acting first. Lengths too small to divide by yield a zero vector or the identity
 * instead of infinities.
 */
#pragma once
// Small value types for positions, rotations and colours. Rotations follow one
// convention throughout: Euler angles in degrees, applied Z first, then X, then Y.
#include <algorithm>
#include <cmath>

namespace snow {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  // Exact comparison with no tolerance.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Also exact, so CharacterController::followTransform notices even the smallest move; a NaN
  // component makes a vector unequal to itself.
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root when a length is just compared with a threshold, which must then be
  // squared too.
  constexpr float lengthSquared() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    // A vector too short to have a direction becomes zero, not NaN; Quat::lookRotation tests for
    // that result.
    return l > 1e-12f ? *this / l : Vec3{};
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order matters: cross(up, forward) is right, (1, 0, 0), and swapping the operands flips the
// sign. Quat::lookRotation depends on this.
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped, so 1.5 goes half the distance past `b`.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
/// Moves `current` towards `target` by at most `maxDelta`, never overshooting.
inline float moveTowards(float current, float target, float maxDelta) {
  // Returns the target itself when it is within reach, so repeated calls settle exactly: from 0.9
  // towards 1 by 0.25 gives 1, not 1.15.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
/// Bounces t between 0 and `length`.
inline float pingPong(float t, float length) {
  if (length <= 0) return 0;
  // One full bounce takes twice `length`. With length 2, t = 5 wraps to 1 and gives 1, t = 3 gives
  // 1 on the way back, and t = -1 wraps to 3 and also gives 1.
  float m = std::fmod(t, length * 2.0f);
  if (m < 0) m += length * 2.0f;
  return length - std::fabs(m - length);
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    // A quaternion stores the half angle: 90 degrees about +y is (0, 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  /// Z, then X, then Y, in degrees.
  static Quat euler(Vec3 deg) {
    // The rightmost factor acts first, which gives Z, X, Y. Quat::eulerAngles inverts exactly this
    // product, so the two must change together.
    return angleAxis(deg.y, Vec3::up()) * angleAxis(deg.x, Vec3::right()) * angleAxis(deg.z, Vec3::forward());
  }
  static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
  /// Rotation whose forward (+z) looks along `dir`, keeping `up` as close as it can.
  static Quat lookRotation(Vec3 dir, Vec3 up = Vec3::up());

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    // The product q * v * inverse(q) reduced to two cross products. The reduction holds for unit
    // length; any other length would distort the vector.
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  // This is the conjugate, which equals the inverse at unit length, so normalize first if rounding
  // may have built up.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  /// Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  constexpr bool operator==(const Quat&) const = default;
};

/// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
};

inline Color lerp(Color a, Color b, float t) {
  // Unlike the Vec3 version, t outside 0..1 stops at the end colours.
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace snow
