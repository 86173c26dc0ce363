// Detail levels of meshes: fewer triangles, the same shape, faceted models still faceted.
#include "platform/render/mesh_detail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/render/mesh.h"

namespace snow {
namespace {

// Every triangle with corners of its own carrying the face's normal, as the game's models are.
MeshData faceted(const MeshData& smooth) {
  MeshData out;
  for (std::size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
    MeshVertex a = smooth.vertices[smooth.indices[i]], b = smooth.vertices[smooth.indices[i + 1]],
               c = smooth.vertices[smooth.indices[i + 2]];
    Vec3 n = cross(b.position - a.position, c.position - a.position).normalized();
    if (n.lengthSquared() == 0) continue;
    if (dot(n, a.normal) < 0) {
      std::swap(b, c);
      n = n * -1.0f;
    }
    for (MeshVertex v : {a, b, c}) {
      v.normal = n;
      out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size()));
      out.vertices.push_back(v);
    }
  }
  return out;
}

struct Shape {
  const char* name;
  MeshData data;
  bool flat;
  /// The simplifier gets each level to about half; a wheel's sharp rims let it take less.
  bool halves;
};

TEST(MeshDetail, EachLevelHasAboutHalfTheTrianglesOfTheOneBeforeAndKeepsTheShape) {
  const Shape shapes[] = {
      {"smooth sphere", unitSphere(12, 20), false, true},
      {"faceted sphere", faceted(unitSphere(12, 20)), true, true},
      {"wheel (smooth tread, flat sides)", unitCylinderX(24), false, false},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    Mesh mesh("M", s.data);
    std::size_t previous = mesh.triangleCount();
    for (int level = 1; level < kDetailLevels; ++level) {
      SCOPED_TRACE(level);
      const Mesh& m = mesh.detailLevel(level);
      ASSERT_NE(&m, &mesh);
      if (s.halves) {
        EXPECT_LE(m.triangleCount() * 10, previous * 7);
        EXPECT_GE(m.triangleCount() * 10, previous * 2);
      } else {
        EXPECT_LE(m.triangleCount(), previous);
        if (level == 1) {
          EXPECT_LT(m.triangleCount(), previous);
        }
      }
      previous = m.triangleCount();
      // Still the same solid: as big, centred where it was, every face turned outwards.
      const Vec3 size = m.boundsMax() - m.boundsMin(), full = mesh.boundsMax() - mesh.boundsMin();
      EXPECT_NEAR(size.x, full.x, 0.15f);
      EXPECT_NEAR(size.y, full.y, 0.15f);
      EXPECT_NEAR(size.z, full.z, 0.15f);
      const MeshData& d = m.data();
      for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        const MeshVertex &a = d.vertices[d.indices[i]], &b = d.vertices[d.indices[i + 1]],
                         &c = d.vertices[d.indices[i + 2]];
        const Vec3 centre = (a.position + b.position + c.position) * (1.0f / 3);
        EXPECT_GT(dot(a.normal, centre), 0) << "triangle " << i / 3 << " faces inwards";
        if (s.flat) {
          const Vec3 n = cross(b.position - a.position, c.position - a.position).normalized();
          EXPECT_NEAR(std::fabs(dot(n, a.normal)), 1, 1e-3f) << "triangle " << i / 3 << " is no longer flat";
          EXPECT_EQ(a.normal, b.normal);
          EXPECT_EQ(a.normal, c.normal);
        }
      }
    }
  }
}

TEST(MeshDetail, SmallMeshesStayWholeAndAChangedMeshGetsNewLevels) {
  Mesh box("Box", unitBox());
  EXPECT_EQ(&box.detailLevel(3), &box);
  EXPECT_EQ(&box.detailLevel(0), &box);

  Mesh ball("Ball", unitSphere(12, 20));
  const std::size_t before = ball.detailLevel(1).triangleCount();
  ball.setData(unitSphere(24, 40));
  EXPECT_GT(ball.detailLevel(1).triangleCount(), before * 3);
  // A level past the last one made is the last one.
  EXPECT_EQ(&ball.detailLevel(kDetailLevels + 5), &ball.detailLevel(kDetailLevels - 1));
}

TEST(MeshDetail, TheBiasSetsHowSmallOnScreenAMeshMustBeToLoseDetail) {
  struct Case {
    float share, bias;
    int level;
  };
  const Case cases[] = {
      {0.5f, 1, 0},
      {0.2f, 1, 1},
      {0.08f, 1, 2},
      {0.01f, 1, 3},
      // A lower bias drops detail nearer, a higher one keeps it further.
      {0.5f, 0.4f, 1},
      {0.2f, 0.4f, 2},
      {0.08f, 2, 1},
      {0.01f, 100, 0},
      // Nonsense shares and biases draw the whole mesh or the least of it, never fail.
      {INFINITY, 1, 0},
      {NAN, 1, 0},
      {0.5f, 0, 3},
      {0.5f, -1, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(detailLevelFor(c.share, c.bias), c.level) << c.share << " at bias " << c.bias;
}

}  // namespace
}  // namespace snow
