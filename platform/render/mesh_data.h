#pragma once
// Geometry built on the CPU: the generated solids meshes are made of, and the terrain's height
// mesh.
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace snow {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color;
  Vec2 uv{};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  ///< triangles
};

/// A 1 m cube centred on the origin, white, a normal per face.
MeshData unitBox();
/// A cylinder 1 m long along x and 1 m across, centred on the origin, with caps (a wheel).
MeshData unitCylinderX(int segments = 24);
/// A box of `size` with its edges chamfered so they catch the light: the chamfer is a share of
/// the smallest side, at most 8 cm, with flat faces.
MeshData bevelledBox(Vec3 size);
/// A tyre 1 m wide along x and 1 m across, centred on the origin: rounded shoulders, sidewalls
/// and a tread of staggered blocks and grooves (so its turning shows), open inside 0.6 of its
/// diameter, where its rim sits; flat faces, grooves darker.
MeshData unitTyreX(int segments = 24);
/// A sphere 1 m across, centred on the origin.
MeshData unitSphere(int rings = 12, int segments = 20);
/// A 1 m square in the x-z plane facing +y, centred on the origin, in `cells` x `cells` squares
/// (a snow surface's grid bends with its height map), texture coordinates 0..1 along x and z.
MeshData unitPlane(int cells = 1);

/// Most samples along one side of a drawn terrain: software GL is slow, and a map-sized
/// height field has far more samples than a picture needs.
inline constexpr int kMaxTerrainSide = 129;

/// The heights (0..1) of a `resolution` x `resolution` height field (row by row, rows along
/// +Z), resampled to at most `maxSide` per side.
std::vector<float> resampleHeights(const std::vector<float>& samples, int resolution, int maxSide = kMaxTerrainSide);
/// The mesh of a square grid of heights (0..1) stretched over `size` (x, max height, z), first
/// sample at the origin; snow white, a little blue in the hollows.
MeshData terrainMesh(const std::vector<float>& grid, Vec3 size);

}  // namespace snow
