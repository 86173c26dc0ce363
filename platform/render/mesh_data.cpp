/*
 * Makes vertex and index lists for solids that fit a 1 m box, a bevelled box of a given size, a
 * tyre, and ground from a height grid. No state is kept between calls: a shape starts from an
 * empty MeshData and returns it. Flat faces get vertices of their own so that edges stay sharp,
 * while the sphere, plane and terrain share vertices between neighbouring cells. resampleHeights
 * thins a square grid that terrainMesh can turn into ground; both return an empty result for a
 * grid they can't use.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace snow {

namespace {

constexpr Color kWhite{1, 1, 1, 1};

// Splits the quad along a-c. The normal is stored as given and the winding is not adjusted, so the
// corners must already run the right way round for n.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vec3 p : {a, b, c, d}) m.vertices.push_back({p, n, kWhite});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A flat convex polygon facing `outward` (its winding is fixed to match).
void face(MeshData& m, std::initializer_list<Vec3> points, Vec3 outward, Color colour = kWhite) {
  std::vector<Vec3> p(points);
  Vec3 n{};
  // Summing the fan's cross products gives a vector along the normal, twice the polygon's area
  // long, so a repeated corner does no harm as long as some area is left.
  for (std::size_t i = 1; i + 1 < p.size(); ++i) n += cross(p[i] - p[0], p[i + 1] - p[0]);
  if (n.lengthSquared() < 1e-12f) return;  // a wall between equal blocks has no area
  if (dot(n, outward) < 0) {
    std::reverse(p.begin(), p.end());
    n = -n;
  }
  n = n.normalized();
  // New vertices for every polygon, so neighbours never blend normals. The fan below makes two
  // triangles of four points and one of three.
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vec3 q : p) m.vertices.push_back({q, n, colour});
  for (std::uint32_t i = 1; i + 1 < p.size(); ++i) m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
}

// Eases from 0 at e0 to 1 at e1 and stays flat outside; e0 and e1 must differ. For (0.05, 0.55,
// 0.3), t is 0.5 and so is the result.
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

// A segment adds 10 vertices: four for its strip of side and three for a slice of each end. The
// strip's normals point away from the axis at both edges, so the side shades as round although
// segments share no vertices.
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

MeshData bevelledBox(Vec3 size) {
  MeshData m;
  const Vec3 h = size * 0.5f;
  // The chamfer is at most 0.08 and shrinks for thin boxes: a smallest side of 0.2 gives 0.04. At
  // a fifth of that side it can't use up the half size, so the inset stays positive.
  const float c = std::min(0.08f, 0.2f * std::min({size.x, size.y, size.z}));
  const Vec3 in{h.x - c, h.y - c, h.z - c};
  auto axis = [](int a, float v) {
    Vec3 out{};
    (a == 0 ? out.x : a == 1 ? out.y : out.z) = v;
    return out;
  };
  auto get = [](Vec3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
  for (int a = 0; a < 3; ++a) {
    // Taking the next axis in turn pairs x-y, y-z and z-x once each. With two signs for either
    // axis that makes the 12 edges, none of them twice.
    const int b = (a + 1) % 3, t = (a + 2) % 3;
    for (float s : {-1.0f, 1.0f}) {
      // The face, inset by the chamfer on its four sides.
      Vec3 f = axis(a, s * get(h, a));
      face(m,
           {f + axis(b, -get(in, b)) + axis(t, -get(in, t)), f + axis(b, get(in, b)) + axis(t, -get(in, t)),
            f + axis(b, get(in, b)) + axis(t, get(in, t)), f + axis(b, -get(in, b)) + axis(t, get(in, t))},
           f);
      // The chamfer along the edge this face shares with the next axis's faces.
      for (float sb : {-1.0f, 1.0f}) {
        // full lies on this face's border and turn on the neighbour's. Their sum points out
        // between the two faces, which is all face() needs to set the winding.
        Vec3 full = axis(a, s * get(h, a)) + axis(b, sb * get(in, b));
        Vec3 turn = axis(a, s * get(in, a)) + axis(b, sb * get(h, b));
        Vec3 along = axis(t, get(in, t));
        face(m, {full - along, full + along, turn + along, turn - along}, full + turn);
      }
    }
  }
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        Vec3 corner{sx * h.x, sy * h.y, sz * h.z};
        // The triangle left open where three chamfers meet, with one point on each of the three
        // faces.
        face(m, {{sx * h.x, sy * in.y, sz * in.z}, {sx * in.x, sy * h.y, sz * in.z}, {sx * in.x, sy * in.y, sz * h.z}},
             corner);
      }
  return m;
}

MeshData unitTyreX(int segments) {
  // Half the profile from the hub out to the tread's middle, (x, radius); the other half is its
  // mirror. Tread points are pushed in where a groove runs, staggered side to side.
  struct Point {
    float x, r;
    bool tread;
  };
  // The rim covers the middle, out to the bead.
  static constexpr Point kHalf[] = {{-0.5f, 0.30f, false}, {-0.5f, 0.40f, false}, {-0.47f, 0.46f, false},
                                    {-0.40f, 0.49f, true}, {-0.08f, 0.49f, true}, {0.0f, 0.475f, false}};
  constexpr float kGroove = 0.955f;
  constexpr Color kSidewall{0.85f, 0.85f, 0.85f, 1};
  std::vector<Point> profile(std::begin(kHalf), std::end(kHalf));
  // Starts one before the last point so that the middle isn't doubled: 6 points and 5 mirrored
  // ones make 11.
  for (int i = static_cast<int>(std::size(kHalf)) - 2; i >= 0; --i)
    profile.push_back({-kHalf[i].x, kHalf[i].r, kHalf[i].tread});
  // Even segments stand full on the left and sunk on the right, odd ones the reverse; a sunk tread
  // point drops from 0.49 to about 0.468. The last wall asks for seg == segments, which matches
  // segment 0 when the count is even, so the pattern closes.
  auto radius = [&](std::size_t j, int seg) {
    const Point& p = profile[j];
    if (!p.tread) return p.r;
    const bool left = p.x < 0, even = seg % 2 == 0;
    return left == even ? p.r : p.r * kGroove;
  };
  auto at = [](float x, float r, float angle) { return Vec3{x, r * std::cos(angle), r * std::sin(angle)}; };
  // Colours the strip from point j to j + 1, so j must not be the last point. The exact x
  // comparison works because the upright strips at the two ends use the same value twice.
  auto colourOf = [&](std::size_t j, int seg) {
    const Point &p = profile[j], &q = profile[j + 1];
    if (p.tread && q.tread) return radius(j, seg) < p.r ? Color{0.6f, 0.6f, 0.6f, 1} : kWhite;
    return p.x == q.x ? kSidewall : kWhite;
  };
  MeshData m;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const float mid = (a0 + a1) / 2;
    for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
      const Point &p = profile[j], &q = profile[j + 1];
      // Real radii for the corners, but the outward direction below uses the profile's own. The
      // first strip rises from 0.30 to 0.40 at one x, giving (-0.1, 0, 0), which faces out of the
      // left side.
      const float rp = radius(j, i), rq = radius(j + 1, i);
      // Outward across the profile: the hub's discs face along the axis, the rest away from it.
      const Vec3 out = Vec3{-(q.r - p.r), 0, 0} + at(0, q.x - p.x, mid);
      face(m, {at(p.x, rp, a0), at(q.x, rq, a0), at(q.x, rq, a1), at(p.x, rp, a1)}, out, colourOf(j, i));
      // The wall where a block meets the next segment's groove.
      if (p.tread || q.tread) {
        const float np = radius(j, i + 1), nq = radius(j + 1, i + 1);
        // The wall faces the lower of the two segments: forward around the wheel when this one is
        // higher, backward otherwise.
        Vec3 side = Vec3{0, -std::sin(a1), std::cos(a1)} * (rp + rq > np + nq ? 1.0f : -1.0f);
        face(m, {at(p.x, rp, a1), at(q.x, rq, a1), at(q.x, nq, a1), at(p.x, np, a1)}, side, Color{0.7f, 0.7f, 0.7f, 1});
      }
    }
  }
  return m;
}

// Rings run from the +y pole down. The first column is repeated at the end of a row and the poles
// fill whole rows, so 12 rings of 24 segments take 13 x 25 = 325 vertices.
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

// Lies at y = 0 around the origin, with texture coordinates 0 to 1 across it. 24 cells a side need
// 25 x 25 = 625 vertices.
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
  // Never more samples than came in, and at least 2 so that the division by n - 1 holds.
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
      // Holding the cell to resolution - 2 keeps the +1 reads inside. Going from 4 samples to 3,
      // the step is 1.5; the last point is at 3, so cell 2 with weight 1 gives the last sample
      // exactly.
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

// The ground starts at the origin and runs to size.x and size.z, unlike the centred solids. Grid
// values are multiplied by size.y.
MeshData terrainMesh(const std::vector<float>& grid, Vec3 size) {
  MeshData m;
  auto n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(grid.size()))));
  if (n < 2 || static_cast<std::size_t>(n) * static_cast<std::size_t>(n) != grid.size()) return m;
  // Clamping repeats the border outward, so the neighbour reads below work at the edges.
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
      // The slope is taken across both neighbours: at 1 m spacing, 0 on the left and 2 on the
      // right give (-1, 1, 0), or about (-0.71, 0.71, 0) as a unit normal.
      Vec3 normal =
          Vec3{(h(i - 1, j) - h(i + 1, j)) / (2 * dx), 1, (h(i, j - 1) - h(i, j + 1)) / (2 * dz)}.normalized();
      // Low ground and the ground below its neighbours both read as hollows.
      float around = (h(i - 3, j) + h(i + 3, j) + h(i, j - 3) + h(i, j + 3)) * 0.25f;
      // Level ground has no range to divide by and counts as high, so it gets the crest colour.
      float height = hi > lo ? (h(i, j) - lo) / (hi - lo) : 1.0f;
      float sunk = std::clamp((around - h(i, j)) / std::max(0.5f, 3 * std::max(dx, dz) * 0.2f), 0.0f, 1.0f);
      float blue = std::max(1 - smoothstep(0.05f, 0.55f, height), sunk);
      Color c = lerp(crest, hollow, blue);
      // Mixed in last, so steepness tints hollows and crests alike. A 45 degree slope has 1 -
      // normal.y of about 0.29 and takes roughly a quarter of the slope colour.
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
      // b is the next vertex along x, c the next along z and d the far corner, so the cell is
      // split from b to c.
      std::uint32_t a = j * un + i, b = a + 1, c = a + un, d = c + 1;
      // Split along the same diagonal as the physics' height field, so wheels sit on what shows.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

}  // namespace snow
