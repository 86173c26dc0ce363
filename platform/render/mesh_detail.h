#pragma once
// Detail levels of a mesh: the same shape in fewer triangles for when it is small on screen,
// made by the mesh simplifier. The quality settings' level-of-detail bias decides how soon a
// mesh drops to them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/mesh_data.h"

namespace snow {

class Mesh;

/// Levels a mesh is drawn at: 0 is the mesh itself, each further one has about half the
/// triangles of the one before.
inline constexpr int kDetailLevels = 4;
/// A mesh with fewer triangles is drawn whole at every distance.
inline constexpr std::size_t kMinTrianglesForDetail = 24;

/// `mesh` in about `share` (0..1) of its triangles, the error it may take growing as the share
/// shrinks. Faces that were flat (one normal a triangle) stay flat; smooth ones keep their
/// normals; colours and texture coordinates are kept at their seams.
MeshData simplifiedMesh(const MeshData& mesh, float share);

/// The level for something whose bounding sphere spans `screenShare` of the picture's height
/// (its diameter over the view's height at its distance), under level-of-detail `bias` (1 as
/// set; lower drops detail nearer, higher keeps it further).
int detailLevelFor(float screenShare, float bias);

/// A mesh's lower levels, made for one version of it.
struct MeshDetail {
  std::uint64_t version = 0;
  /// Levels 1 and up; fewer when the simplifier could take no more away.
  std::vector<std::unique_ptr<Mesh>> levels;
  ~MeshDetail();
};

/// The levels of `mesh` as it is now: empty for a mesh too small to simplify.
std::unique_ptr<MeshDetail> makeDetail(const Mesh& mesh);

}  // namespace snow
