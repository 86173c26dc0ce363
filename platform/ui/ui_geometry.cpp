#include "platform/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace snow {

namespace {

void rect(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
  out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
}

// Where a ray from the centre at `deg` (counter-clockwise from +x) leaves the unit square.
Vec2 edgePoint(float deg) {
  float a = deg * kDeg2Rad;
  float c = std::cos(a), s = std::sin(a);
  float t = 0.5f / std::max(std::fabs(c), std::fabs(s));
  return {0.5f + c * t, 0.5f + s * t};
}

}  // namespace

std::vector<Vec2> fillTriangles(Image::FillMethod method, int origin, float amount) {
  std::vector<Vec2> out;
  float f = clamp01(std::isfinite(amount) ? amount : 0.0f);
  if (f <= 0) return out;
  switch (method) {
    case Image::FillMethod::Horizontal:
      if (origin == 1) rect(out, 1 - f, 0, 1, 1);
      else rect(out, 0, 0, f, 1);
      return out;
    case Image::FillMethod::Vertical:
      if (origin == 1) rect(out, 0, 1 - f, 1, 1);
      else rect(out, 0, 0, 1, f);
      return out;
    case Image::FillMethod::Radial360: break;
  }
  static constexpr float kStart[] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kStart[std::clamp(origin, 0, 3)];
  float sweep = 360 * f;
  // Clockwise is decreasing angle; the square's corners must be points of the fan, or the
  // pie would cut across them.
  std::vector<float> angles{start};
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
    float d = std::fmod(start - corner + 720.0f, 360.0f);  // how far clockwise from the start
    if (d > 0 && d < sweep) angles.push_back(start - d);
  }
  angles.push_back(start - sweep);
  std::sort(angles.begin(), angles.end(), [](float a, float b) { return a > b; });
  const Vec2 centre{0.5f, 0.5f};
  for (std::size_t i = 0; i + 1 < angles.size(); ++i)
    out.insert(out.end(), {centre, edgePoint(angles[i]), edgePoint(angles[i + 1])});
  return out;
}

std::vector<Vec2> roundedRectTriangles(Vec2 lo, Vec2 hi, Vec2 radius) {
  std::vector<Vec2> out;
  const float rx = std::clamp(radius.x, 0.0f, std::fabs(hi.x - lo.x) / 2);
  const float ry = std::clamp(radius.y, 0.0f, std::fabs(hi.y - lo.y) / 2);
  if (rx <= 0 || ry <= 0) {
    rect(out, lo.x, lo.y, hi.x, hi.y);
    return out;
  }
  // Six steps a quarter turn: round at any size a panel is shown, and few triangles a frame.
  constexpr int kSteps = 6;
  const Vec2 centres[4] = {
      {hi.x - rx, hi.y - ry}, {lo.x + rx, hi.y - ry}, {lo.x + rx, lo.y + ry}, {hi.x - rx, lo.y + ry}};
  std::vector<Vec2> ring;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= kSteps; ++i) {
      const float a = (90.0f * c + 90.0f * static_cast<float>(i) / kSteps) * kDeg2Rad;
      ring.push_back({centres[c].x + rx * std::cos(a), centres[c].y + ry * std::sin(a)});
    }
  const Vec2 mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  for (std::size_t i = 0; i < ring.size(); ++i) out.insert(out.end(), {mid, ring[i], ring[(i + 1) % ring.size()]});
  return out;
}

std::vector<Vec2> convexTriangles(const std::vector<Vec2>& points) {
  std::vector<Vec2> out;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) out.insert(out.end(), {points[0], points[i], points[i + 1]});
  return out;
}

}  // namespace snow
