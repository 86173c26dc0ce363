#pragma once
// Meshes of the render model: generated solids and mesh files from content, or built by code.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/asset.h"
#include "platform/render/mesh_data.h"

namespace snow {

struct MeshDetail;

/// A square piece of a wide mesh's ground and the triangles over it (by their centres): the
/// front end shades the pieces near the camera apart from the far ones.
struct MeshPart {
  std::uint32_t firstIndex = 0, indexCount = 0;
  Vec3 boundsMin, boundsMax;
};
/// m: a mesh wider than this along x or z is cut into squares of this side.
inline constexpr float kMeshPartSide = 40;

/// The solids a mesh can be generated as; each fits a 1 m box centred on the origin.
enum class SolidShape { Box, Cylinder, Sphere, Plane };
/// Content names of SolidShape, in order.
inline const std::vector<std::string> kSolidShapeNames = {"Box", "Cylinder", "Sphere", "Plane"};

/// Triangles with position, normal, colour and texture coordinate per vertex.
class Mesh : public Asset {
 public:
  explicit Mesh(std::string name);
  Mesh(std::string name, MeshData data);
  ~Mesh() override;

  /// A generated solid scaled to `size` (m, full size). A cylinder's axis is its local x.
  static std::unique_ptr<Mesh> generate(std::string name, SolidShape shape, Vec3 size = Vec3::one(), int segments = 24);
  /// The triangles of such a solid.
  static MeshData generateData(SolidShape shape, Vec3 size = Vec3::one(), int segments = 24);

  const MeshData& data() const { return data_; }
  void setData(MeshData data);
  /// Every vertex's colour; a generated mesh starts white.
  void setVertexColor(Color c);
  std::size_t triangleCount() const { return data_.indices.size() / 3; }
  /// Smallest and largest corner of the vertices (both zero for an empty mesh).
  Vec3 boundsMin() const { return min_; }
  Vec3 boundsMax() const { return max_; }
  /// The pieces of a mesh wider than kMeshPartSide along x or z, its indices running piece after
  /// piece; empty for a narrower mesh.
  const std::vector<MeshPart>& parts() const { return parts_; }
  /// Bumped on every change: the front end uploads again when it differs.
  std::uint64_t version() const { return version_; }
  /// The mesh drawn at detail `level` (see mesh_detail.h): itself at 0 and for a mesh too small
  /// to simplify, else a simplified copy, made on first use and again after the mesh changes.
  /// Lives until then.
  const Mesh& detailLevel(int level) const;

  /// Content makes a mesh from `shape` (with `size` and `segments`), from a mesh `file`, or
  /// from `heights` (0..1, a square grid row by row, rows along +Z) stretched over `size`
  /// (x, highest, z): a terrain's look.
  static void describe(ClassBuilder<Mesh>& b);

 private:
  void measure();
  void cutIntoParts();
  // What content wrote; the triangles are made from it once it is read.
  std::string shape_;
  /// m, full size.
  Vec3 size_ = Vec3::one();
  int segments_ = 24;
  std::string file_;
  std::vector<float> heights_;
  /// Every vertex's colour, when content sets it.
  Color color_;
  MeshData data_;
  Vec3 min_, max_;
  std::vector<MeshPart> parts_;
  std::uint64_t version_ = 1;
  mutable std::unique_ptr<MeshDetail> detail_;
};

}  // namespace snow
