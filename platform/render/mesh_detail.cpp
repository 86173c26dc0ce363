#include "platform/render/mesh_detail.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/render/mesh.h"

namespace snow {

static_assert(offsetof(MeshVertex, position) == 0 && sizeof(Vec3) == 3 * sizeof(float),
              "the simplifier reads a vertex's position as its first three floats");

namespace {

Vec3 faceNormal(const MeshData& m, std::size_t first) {
  const Vec3 a = m.vertices[m.indices[first]].position, b = m.vertices[m.indices[first + 1]].position,
             c = m.vertices[m.indices[first + 2]].position;
  return cross(b - a, c - a);
}

// Every triangle's corners carry its own face's normal: the look of the models, faceted.
bool flatShaded(const MeshData& m) {
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 n = faceNormal(m, i).normalized();
    if (n.lengthSquared() == 0) continue;
    for (std::size_t k = 0; k < 3; ++k)
      if (std::fabs(dot(n, m.vertices[m.indices[i + k]].normal)) < 0.999f) return false;
  }
  return true;
}

// Levels below a pixel or two of deformation at the distances they are drawn at.
constexpr std::array<float, 3> kScreenShares = {0.3f, 0.12f, 0.05f};

}  // namespace

namespace {

// The simplifier's result on the mesh welded into one vertex per place (and per colour and
// texture seam; per normal too when `keepNormals`), as triangles of the welded vertices.
struct Simplified {
  std::vector<MeshVertex> vertices;
  std::vector<unsigned> indices;
};

Simplified simplify(const MeshData& in, std::size_t indexCount, std::size_t target, float error, bool keepNormals) {
  const MeshVertex* v = in.vertices.data();
  std::vector<meshopt_Stream> streams = {{&v->position, sizeof(Vec3), sizeof(MeshVertex)},
                                         {&v->color, sizeof(Color), sizeof(MeshVertex)},
                                         {&v->uv, sizeof(Vec2), sizeof(MeshVertex)}};
  if (keepNormals) streams.push_back({&v->normal, sizeof(Vec3), sizeof(MeshVertex)});
  std::vector<unsigned> remap(in.vertices.size());
  const std::size_t unique = meshopt_generateVertexRemapMulti(remap.data(), in.indices.data(), indexCount,
                                                              in.vertices.size(), streams.data(), streams.size());
  Simplified out;
  out.vertices.resize(unique);
  meshopt_remapVertexBuffer(out.vertices.data(), v, in.vertices.size(), sizeof(MeshVertex), remap.data());
  // Where corners of different normals became one, the way the surface faces there is
  // their sum (outwards across a crease, so either face beside it turns the right way).
  if (!keepNormals) {
    std::vector<Vec3> sum(unique);
    for (std::size_t i = 0; i < in.vertices.size(); ++i) sum[remap[i]] = sum[remap[i]] + in.vertices[i].normal;
    for (std::size_t i = 0; i < unique; ++i) out.vertices[i].normal = sum[i];
  }
  std::vector<unsigned> welded(indexCount);
  meshopt_remapIndexBuffer(welded.data(), in.indices.data(), indexCount, remap.data());
  const float* positions = &out.vertices.front().position.x;
  out.indices.resize(indexCount);
  const std::size_t n = meshopt_simplify(out.indices.data(), welded.data(), indexCount, positions, unique,
                                         sizeof(MeshVertex), target, error, 0, nullptr);
  out.indices.resize(n);
  return out;
}

}  // namespace

MeshData simplifiedMesh(const MeshData& in, float share) {
  const std::size_t indexCount = in.indices.size() - in.indices.size() % 3;
  if (indexCount < 3 || in.vertices.empty() || !(share < 1)) return in;
  share = std::max(share, 0.0f);
  const std::size_t triangles = indexCount / 3;
  const std::size_t target =
      std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<float>(triangles) * share)) * 3;
  const float error = std::min(0.5f, 0.02f / std::max(share, 0.04f));
  // Smooth surfaces keep their normals, each a seam the simplifier works around; where that
  // holds it back (a wheel's rim between its tread and its caps), or the faces were flat anyway,
  // corners that differ only by normal are one vertex and every face gets its own normal.
  Simplified s;
  bool faceted = flatShaded(in);
  if (!faceted) {
    s = simplify(in, indexCount, target, error, true);
    faceted = s.indices.size() > target + target / 2;
  }
  MeshData result;
  if (!faceted) {
    result.vertices.resize(s.vertices.size());
    const std::size_t used = meshopt_optimizeVertexFetch(result.vertices.data(), s.indices.data(), s.indices.size(),
                                                         s.vertices.data(), s.vertices.size(), sizeof(MeshVertex));
    result.vertices.resize(used);
    result.indices.assign(s.indices.begin(), s.indices.end());
    return result;
  }
  s = simplify(in, indexCount, target, error, false);
  result.vertices.reserve(s.indices.size());
  result.indices.reserve(s.indices.size());
  for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
    const MeshVertex &a = s.vertices[s.indices[i]], &b = s.vertices[s.indices[i + 1]],
                     &c = s.vertices[s.indices[i + 2]];
    Vec3 normal = cross(b.position - a.position, c.position - a.position).normalized();
    if (normal.lengthSquared() == 0) continue;  // collapsed to a sliver
    // Facing the way the surface there faced before: the corners' summed normals say which way.
    if (dot(normal, a.normal + b.normal + c.normal) < 0) normal = normal * -1.0f;
    for (const MeshVertex* corner : {&a, &b, &c}) {
      MeshVertex copy = *corner;
      copy.normal = normal;
      result.indices.push_back(static_cast<std::uint32_t>(result.vertices.size()));
      result.vertices.push_back(copy);
    }
  }
  return result;
}

int detailLevelFor(float screenShare, float bias) {
  const float seen = screenShare * std::clamp(bias, 0.01f, 100.0f);
  if (!std::isfinite(seen)) return 0;
  int level = 0;
  for (float share : kScreenShares)
    if (seen < share) ++level;
  return level;
}

MeshDetail::~MeshDetail() = default;

std::unique_ptr<MeshDetail> makeDetail(const Mesh& mesh) {
  auto detail = std::make_unique<MeshDetail>();
  detail->version = mesh.version();
  if (mesh.triangleCount() < kMinTrianglesForDetail) return detail;
  std::size_t previous = mesh.triangleCount();
  for (int level = 1; level < kDetailLevels; ++level) {
    MeshData data = simplifiedMesh(mesh.data(), std::ldexp(1.0f, -level));
    const std::size_t triangles = data.indices.size() / 3;
    // A level that takes little away is not worth a mesh of its own.
    if (triangles == 0 || triangles * 10 > previous * 9) break;
    previous = triangles;
    detail->levels.push_back(std::make_unique<Mesh>(mesh.name() + " detail " + std::to_string(level), std::move(data)));
  }
  return detail;
}

}  // namespace snow
