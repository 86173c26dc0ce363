#include "platform/render/mesh_data.h"

#include <cmath>

namespace snow {

namespace {

constexpr Color kWhite{1, 1, 1, 1};

void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vec3 p : {a, b, c, d}) m.vertices.push_back({p, n, kWhite});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

}  // namespace

MeshData unitBox() {
  MeshData m;
  const float h = 0.5f;
  quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
  quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return m;
}

MeshData unitCylinderX(int segments) {
  MeshData m;
  const float r = 0.5f, h = 0.5f;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec3 d0{0, std::cos(a0), std::sin(a0)}, d1{0, std::cos(a1), std::sin(a1)};
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({Vec3{-h, 0, 0} + d0 * r, d0, kWhite});
    m.vertices.push_back({Vec3{h, 0, 0} + d0 * r, d0, kWhite});
    m.vertices.push_back({Vec3{h, 0, 0} + d1 * r, d1, kWhite});
    m.vertices.push_back({Vec3{-h, 0, 0} + d1 * r, d1, kWhite});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    for (float side : {-h, h}) {
      auto c = static_cast<std::uint32_t>(m.vertices.size());
      Vec3 n{side > 0 ? 1.0f : -1.0f, 0, 0};
      m.vertices.push_back({{side, 0, 0}, n, kWhite});
      m.vertices.push_back({Vec3{side, 0, 0} + d0 * r, n, kWhite});
      m.vertices.push_back({Vec3{side, 0, 0} + d1 * r, n, kWhite});
      m.indices.insert(m.indices.end(), {c, c + 1, c + 2});
    }
  }
  return m;
}

MeshData unitSphere(int rings, int segments) {
  MeshData m;
  for (int j = 0; j <= rings; ++j) {
    float polar = kPi * static_cast<float>(j) / static_cast<float>(rings);
    for (int i = 0; i <= segments; ++i) {
      float az = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      Vec3 n{std::sin(polar) * std::cos(az), std::cos(polar), std::sin(polar) * std::sin(az)};
      m.vertices.push_back({n * 0.5f, n, kWhite});
    }
  }
  auto row = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(rings); ++j)
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      std::uint32_t a = j * row + i, b = a + row;
      m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  return m;
}

MeshData unitPlane(int cells) {
  MeshData m;
  cells = std::max(1, cells);
  const auto side = static_cast<std::uint32_t>(cells + 1);
  const float step = 1.0f / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float u = static_cast<float>(i) * step, v = static_cast<float>(j) * step;
      m.vertices.push_back({{u - 0.5f, 0, v - 0.5f}, {0, 1, 0}, kWhite, {u, v}});
    }
  for (std::uint32_t j = 0; j < side - 1; ++j)
    for (std::uint32_t i = 0; i < side - 1; ++i) {
      const std::uint32_t a = j * side + i, b = a + side, c = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
  return m;
}

std::vector<float> resampleHeights(const std::vector<float>& samples, int resolution, int maxSide) {
  if (resolution < 2 || samples.size() < static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution))
    return {};
  int n = std::min(resolution, std::max(2, maxSide));
  auto at = [&](int col, int row) {
    return samples[static_cast<std::size_t>(row) * static_cast<std::size_t>(resolution) +
                   static_cast<std::size_t>(col)];
  };
  std::vector<float> out(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  float step = static_cast<float>(resolution - 1) / static_cast<float>(n - 1);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float fx = static_cast<float>(i) * step, fz = static_cast<float>(j) * step;
      int x0 = std::min(static_cast<int>(fx), resolution - 2), z0 = std::min(static_cast<int>(fz), resolution - 2);
      float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
      float a = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx;
      float b = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx;
      float h = a + (b - a) * tz;
      out[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] =
          std::isfinite(h) ? h : 0.0f;
    }
  return out;
}

MeshData terrainMesh(const std::vector<float>& grid, Vec3 size) {
  MeshData m;
  auto n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(grid.size()))));
  if (n < 2 || static_cast<std::size_t>(n) * static_cast<std::size_t>(n) != grid.size()) return m;
  auto h = [&](int i, int j) {
    i = std::clamp(i, 0, n - 1);
    j = std::clamp(j, 0, n - 1);
    return grid[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] * size.y;
  };
  float dx = size.x / static_cast<float>(n - 1), dz = size.z / static_cast<float>(n - 1);
  float lo = h(0, 0), hi = lo;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) lo = std::min(lo, h(i, j)), hi = std::max(hi, h(i, j));
  const Color hollow{0.76f, 0.84f, 0.97f, 1}, crest{0.97f, 0.98f, 1.0f, 1}, slope{0.80f, 0.84f, 0.92f, 1};
  m.vertices.reserve(grid.size());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      Vec3 normal =
          Vec3{(h(i - 1, j) - h(i + 1, j)) / (2 * dx), 1, (h(i, j - 1) - h(i, j + 1)) / (2 * dz)}.normalized();
      // Low ground and the ground below its neighbours both read as hollows.
      float around = (h(i - 3, j) + h(i + 3, j) + h(i, j - 3) + h(i, j + 3)) * 0.25f;
      float height = hi > lo ? (h(i, j) - lo) / (hi - lo) : 1.0f;
      float sunk = std::clamp((around - h(i, j)) / std::max(0.5f, 3 * std::max(dx, dz) * 0.2f), 0.0f, 1.0f);
      float blue = std::max(1 - smoothstep(0.05f, 0.55f, height), sunk);
      Color c = lerp(crest, hollow, blue);
      c = lerp(c, slope, smoothstep(0.15f, 0.6f, 1 - normal.y));
      m.vertices.push_back(
          {{static_cast<float>(i) * dx, h(i, j), static_cast<float>(j) * dz},
           normal,
           c,
           {static_cast<float>(i) / static_cast<float>(n - 1), static_cast<float>(j) / static_cast<float>(n - 1)}});
    }
  auto un = static_cast<std::uint32_t>(n);
  m.indices.reserve(static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(n - 1) * 6);
  for (std::uint32_t j = 0; j + 1 < un; ++j)
    for (std::uint32_t i = 0; i + 1 < un; ++i) {
      std::uint32_t a = j * un + i, b = a + 1, c = a + un, d = c + 1;
      // Split along the same diagonal as the physics' height field, so wheels sit on what shows.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

}  // namespace snow
