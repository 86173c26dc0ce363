/*
 * Makes a mesh's triangles from a generated solid, a mesh file or a height grid. Content's fields
 * are checked together, then a finish step picks the source and passes its triangles to setData,
 * which code may also call directly. setData measures the bounds, sorts the indices of a wide mesh
 * into square pieces and raises the version, which detailLevel compares to tell whether its
 * simplified copies are stale. A change to data_ must keep bounds, pieces and version in step.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/asset_type.h"
#include "platform/physical_limits.h"
#include "platform/render/mesh_detail.h"

namespace snow {

namespace {

// Segments around a generated cylinder or sphere: fewer is no solid, more costs for nothing.
constexpr int kMinSegments = 3;
constexpr int kMaxSegments = 256;

}  // namespace

// generateData clamps the segment count for itself, so the stored count is clamped the same way:
// 1000 is both built and kept as 256. Indexing kSolidShapeNames by the enum needs the two in the
// same order.
std::unique_ptr<Mesh> Mesh::generate(std::string name, SolidShape shape, Vec3 size, int segments) {
  auto m = std::make_unique<Mesh>(std::move(name), generateData(shape, size, segments));
  // Printed as content would have written it.
  m->shape_ = kSolidShapeNames[static_cast<std::size_t>(shape)];
  m->size_ = size;
  m->segments_ = std::clamp(segments, kMinSegments, kMaxSegments);
  return m;
}

// Scales a unit solid to size. The count means segments around a cylinder, segments around a
// sphere with half as many rings (24 gives 12, 3 still gives 3), or cells along a plane's side; a
// box ignores it.
MeshData Mesh::generateData(SolidShape shape, Vec3 size, int segments) {
  segments = std::clamp(segments, kMinSegments, kMaxSegments);
  MeshData d;
  switch (shape) {
    case SolidShape::Box: d = unitBox(); break;
    case SolidShape::Cylinder: d = unitCylinderX(segments); break;
    case SolidShape::Sphere: d = unitSphere(std::max(3, segments / 2), segments); break;
    case SolidShape::Plane: d = unitPlane(segments); break;
  }
  Vec3 s = size.isFinite() ? size : Vec3::one();
  Vec3 inv{s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
  // Normals scale by the inverse size: at (2, 1, 1) a normal (0.71, 0.71, 0) becomes (0.35, 0.71,
  // 0), then about (0.45, 0.89, 0). An axis of size 0 has inverse 0, so a flat plane's normal
  // would vanish; the old one is kept then.
  for (MeshVertex& v : d.vertices) {
    v.position = v.position.scaled(s);
    // Normals of a stretched solid bend the other way.
    Vec3 n = v.normal.scaled(inv).normalized();
    v.normal = n.lengthSquared() > 0 ? n : v.normal;
  }
  return d;
}

namespace {

/// A mesh file: "positions" [[x, y, z], ...], optional "normals", "uvs", "colors" of the same
/// count, and "triangles", three vertex indices a triangle.
struct MeshFile {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<int> triangles;

  static void describe(ClassBuilder<MeshFile>& b) {
    b.field("positions", &MeshFile::positions, rule::nonEmpty())
        .field("normals", &MeshFile::normals)
        .field("uvs", &MeshFile::uvs)
        .field("colors", &MeshFile::colors)
        .field("triangles", &MeshFile::triangles, rule::nonEmpty(), rule::minimum(0));
  }

  void check(std::vector<FieldProblem>& problems) const {
    auto perVertex = [&](const char* name, std::size_t count) {
      if (count != 0 && count != positions.size())
        problems.push_back(
            {name, std::to_string(count) + " entries for " + std::to_string(positions.size()) + " positions"});
    };
    perVertex("normals", normals.size());
    perVertex("uvs", uvs.size());
    perVertex("colors", colors.size());
    if (triangles.size() % 3 != 0)
      problems.push_back({"triangles", "expected three indices a triangle, got " + std::to_string(triangles.size())});
    // Needs at least one position, which the nonEmpty rule asks for. A negative index becomes huge
    // in the cast below and so counts as out of range too.
    const std::size_t last = positions.size() - 1;
    for (std::size_t i = 0; i < triangles.size(); ++i)
      if (static_cast<std::size_t>(triangles[i]) > last) {
        problems.push_back({"triangles[" + std::to_string(i) + "]",
                            std::to_string(triangles[i]) + " is out of range (0 to " + std::to_string(last) + ")"});
        break;
      }
  }

  // Expects lists that passed check(), as indices are copied without a range test. Without normals
  // every vertex faces straight up.
  MeshData data() const {
    MeshData d;
    d.vertices.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      MeshVertex& v = d.vertices[i];
      v.position = positions[i];
      v.normal = i < normals.size() ? normals[i].normalized() : Vec3{0, 1, 0};
      if (i < uvs.size()) v.uv = uvs[i];
      if (i < colors.size()) v.color = colors[i];
    }
    d.indices.assign(triangles.begin(), triangles.end());
    return d;
  }
};

}  // namespace

void Mesh::describe(ClassBuilder<Mesh>& b) {
  b.field("shape", &Mesh::shape_, rule::oneOf(kSolidShapeNames))
      .field("size", &Mesh::size_, rule::range(0, limits::kMaxLength))
      .field("segments", &Mesh::segments_, rule::range(kMinSegments, kMaxSegments))
      .field("color", &Mesh::color_)
      .field("file", &Mesh::file_)
      .field("heights", &Mesh::heights_, rule::range(0, 1))
      .check([](const Mesh& m, std::vector<FieldProblem>& problems) {
        if (int{!m.shape_.empty()} + int{!m.file_.empty()} + int{!m.heights_.empty()} != 1)
          problems.push_back({"",
                              "a mesh needs one of \"shape\" (one of Box, Cylinder, Sphere, Plane), \"file\" "
                              "or \"heights\""});
        // Rounds the root and squares it back: 9 samples give 3 and pass, 10 also give 3 and fail.
        const auto side = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(m.heights_.size()))));
        if (!m.heights_.empty() && (side < 2 || side * side != m.heights_.size()))
          problems.push_back({"heights", std::to_string(m.heights_.size()) + " samples do not make a square grid"});
      })
      .finish([](Mesh& m, AssetFinish& f) {
        if (!m.heights_.empty()) {
          const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.heights_.size()))));
          m.setData(terrainMesh(resampleHeights(m.heights_, side), m.size_));
        } else if (m.file_.empty()) {
          // The place in the name list is the enum value, so "Sphere" at index 2 becomes
          // SolidShape::Sphere. The oneOf rule keeps out names that would match no case.
          auto shape = std::find(kSolidShapeNames.begin(), kSolidShapeNames.end(), m.shape_);
          m.setData(generateData(static_cast<SolidShape>(shape - kSolidShapeNames.begin()), m.size_, m.segments_));
        } else {
          FieldInfo as;
          describeSlot<MeshFile>(as);
          MeshFile file;
          // If reading fails, the mesh keeps the data it had and the colour below is not applied.
          if (!f.readRecordFile("file", m.file_, "mesh file", as, &file,
                                [&](std::vector<FieldProblem>& problems) { file.check(problems); }))
            return;
          m.setData(file.data());
        }
        // A file's own vertex colours stay unless content paints over them.
        if (f.wrote("color")) m.setVertexColor(m.color_);
      });
}

Mesh::Mesh(std::string name) : Asset(std::move(name)) {}
Mesh::Mesh(std::string name, MeshData data) : Asset(std::move(name)), data_(std::move(data)) { measure(); }
// Defined here because the header only declares MeshDetail, and unique_ptr needs the whole type to
// delete it.
Mesh::~Mesh() = default;

// Level 1 is levels[0], and a level past the end gives the last copy: with two copies, level 5
// reads levels[1].
const Mesh& Mesh::detailLevel(int level) const {
  if (level <= 0) return *this;
  if (!detail_ || detail_->version != version_) detail_ = makeDetail(*this);
  if (detail_->levels.empty()) return *this;
  return *detail_->levels[static_cast<std::size_t>(std::min<int>(level, static_cast<int>(detail_->levels.size())) - 1)];
}

// Measuring may reorder the indices, so data() can list the triangles in another order than was
// passed in.
void Mesh::setData(MeshData data) {
  data_ = std::move(data);
  measure();
  ++version_;
}

// Colour moves no vertex, so bounds and pieces stand, but the version must still rise.
void Mesh::setVertexColor(Color c) {
  for (MeshVertex& v : data_.vertices) v.color = c;
  ++version_;
}

void Mesh::measure() {
  // Cleared before the early returns here and in cutIntoParts, so a mesh that became small or
  // empty keeps no old pieces.
  parts_.clear();
  if (data_.vertices.empty()) {
    min_ = max_ = {};
    return;
  }
  min_ = max_ = data_.vertices.front().position;
  for (const MeshVertex& v : data_.vertices) {
    min_ = {std::min(min_.x, v.position.x), std::min(min_.y, v.position.y), std::min(min_.z, v.position.z)};
    max_ = {std::max(max_.x, v.position.x), std::max(max_.y, v.position.y), std::max(max_.z, v.position.z)};
  }
  cutIntoParts();
}

// Sorts triangles into squares by centre, then writes the squares out one after another, so a
// piece is a single run of indices. Needs current bounds and indices that name real vertices.
void Mesh::cutIntoParts() {
  const float width = max_.x - min_.x, depth = max_.z - min_.z;
  if (width <= kMeshPartSide && depth <= kMeshPartSide) return;
  // Rounds up to cover the whole span: 100 m gives 3 squares, 10 m gives 1.
  const auto across = [](float span) { return std::max(1, static_cast<int>(std::ceil(span / kMeshPartSide))); };
  const int columns = across(width), rows = across(depth);
  std::vector<std::vector<std::uint32_t>> squares(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  const std::vector<std::uint32_t>& in = data_.indices;
  for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
    Vec3 c =
        (data_.vertices[in[i]].position + data_.vertices[in[i + 1]].position + data_.vertices[in[i + 2]].position) *
        (1.0f / 3);
    // A centre on the far edge would land one square too far (80 / 40 = 2, with only columns 0 and
    // 1), so it is clamped.
    const int x = std::clamp(static_cast<int>((c.x - min_.x) / kMeshPartSide), 0, columns - 1);
    const int z = std::clamp(static_cast<int>((c.z - min_.z) / kMeshPartSide), 0, rows - 1);
    auto& square =
        squares[static_cast<std::size_t>(z) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)];
    square.insert(square.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                  in.begin() + static_cast<std::ptrdiff_t>(i + 3));
  }
  std::vector<std::uint32_t> out;
  out.reserve(in.size());
  for (const auto& square : squares) {
    if (square.empty()) continue;
    MeshPart part;
    part.firstIndex = static_cast<std::uint32_t>(out.size());
    part.indexCount = static_cast<std::uint32_t>(square.size());
    // Bounds come from the vertices, not the square: a triangle is placed by its centre and may
    // reach over the square's side.
    part.boundsMin = part.boundsMax = data_.vertices[square.front()].position;
    for (std::uint32_t v : square) {
      const Vec3 p = data_.vertices[v].position;
      part.boundsMin = {std::min(part.boundsMin.x, p.x), std::min(part.boundsMin.y, p.y),
                        std::min(part.boundsMin.z, p.z)};
      part.boundsMax = {std::max(part.boundsMax.x, p.x), std::max(part.boundsMax.y, p.y),
                        std::max(part.boundsMax.z, p.z)};
    }
    out.insert(out.end(), square.begin(), square.end());
    parts_.push_back(part);
  }
  // A stray index or two past the last whole triangle stays where it was: nothing draws it.
  out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(in.size() - in.size() % 3), in.end());
  data_.indices = std::move(out);
}

}  // namespace snow
