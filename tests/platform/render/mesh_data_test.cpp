#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

namespace snow {
namespace {

// Software GL draws a 257-sample terrain at a third of the frame rate of a 129-sample one:
// whatever the collider's resolution, the drawn grid stays capped and keeps its corners.
TEST(TerrainMesh, KeepsTheVertexCountCappedAndTheShapeOfTheGround) {
  for (int resolution : {33, 129, 513, 1025}) {
    SCOPED_TRACE(resolution);
    std::vector<float> samples(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution));
    for (int j = 0; j < resolution; ++j)
      for (int i = 0; i < resolution; ++i) {  // a slope rising along +X
        const int at = j * resolution + i;
        samples[static_cast<std::size_t>(at)] = static_cast<float>(i) / static_cast<float>(resolution - 1);
      }
    std::vector<float> grid = resampleHeights(samples, resolution);
    int side = std::min(resolution, kMaxTerrainSide);
    ASSERT_EQ(grid.size(), static_cast<std::size_t>(side * side));
    MeshData mesh = terrainMesh(grid, {200, 10, 100});
    ASSERT_EQ(mesh.vertices.size(), grid.size());
    EXPECT_EQ(mesh.indices.size(), static_cast<std::size_t>((side - 1) * (side - 1) * 6));
    const MeshVertex& first = mesh.vertices.front();
    const MeshVertex& last = mesh.vertices.back();
    EXPECT_FLOAT_EQ(first.position.x, 0);
    EXPECT_FLOAT_EQ(first.position.y, 0);
    EXPECT_FLOAT_EQ(last.position.x, 200);
    EXPECT_FLOAT_EQ(last.position.y, 10);
    EXPECT_FLOAT_EQ(last.position.z, 100);
    // The ground rises 10 m over 200 m along +X: normals lean back towards -X.
    const MeshVertex& mid = mesh.vertices[grid.size() / 2];
    EXPECT_NEAR(mid.normal.x, -0.05f / std::sqrt(1 + 0.05f * 0.05f), 1e-3f);
    EXPECT_NEAR(mid.normal.z, 0, 1e-4f);
  }
}

TEST(TerrainMesh, SamplesThatDoNotMakeASquareGridDrawNothing) {
  EXPECT_TRUE(resampleHeights(std::vector<float>(10, 0.5f), 4).empty());
  EXPECT_TRUE(terrainMesh(std::vector<float>(10, 0.5f), {10, 1, 10}).vertices.empty());
}

}  // namespace
}  // namespace snow
