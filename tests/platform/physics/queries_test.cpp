/*
 * Builds small scenes of colliders whose geometry can be worked out by hand, then checks rays,
 * sphere and capsule casts, and capsule overlaps against those numbers. Colliders go in first and
 * the queries follow directly; just the falling hull test steps the world in between, so the
 * others also rely on queries seeing a new or destroyed collider without a step. Two parameterised
 * suites feed tables of rays into one test body each, and the remaining tests lay out their own
 * scenes. GoogleTest makes a fresh fixture, and so an empty world, for each case, so ids don't
 * carry over.
 */
#include "physics_test_fixture.h"

namespace snow::test {
namespace {

using QueriesTest = PhysicsTest;

// Two triangles over a 10 m square; vertex D's uv is deliberately off the linear mapping so
// only the right triangle and the right weights give the expected uv.
MeshShape texturedQuad() {
  MeshShape m;
  m.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}};  // A B C D
  // A linear mapping would give D the uv (1, 1).
  m.uvs = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.9f}};
  m.indices = {0, 2, 1, 1, 2, 3};  // ACB, BCD: both face up
  return m;
}

// The weights follow the order of the triangle's indices, not the alphabet: triangle 0 is stored
// as A C B, so weights.y belongs to C and weights.z to B. The expected uv is the same weighted sum
// taken over the corners' uvs.
struct UvCase {
  const char* name;
  float x, z;  // quad space
  int triangle;
  Vec3 weights;
  Vec2 uv;
};

struct MeshPlacement {
  const char* name;
  // Chooses which object carries the pose. The hit must come out the same either way.
  bool onStaticBody;
};

class MeshUvTest : public PhysicsTest, public ::testing::WithParamInterface<std::tuple<MeshPlacement, UvCase>> {};

TEST_P(MeshUvTest, RayStraightDownReturnsTheTextureCoordinate) {
  const auto& [placement, c] = GetParam();
  // Placed away from the origin and turned, so local and world space differ.
  Pose pose{{100, 5, -20}, Quat::angleAxis(90, Vec3::up())};
  ColliderDesc d;
  d.shape = texturedQuad();
  d.userData = 77;
  ColliderId id;
  if (placement.onStaticBody) {
    BodyDesc b;
    b.type = BodyType::Static;
    b.position = pose.position;
    b.rotation = pose.rotation;
    // The collider's own pose stays at its default here, so the mesh gets its place from the body
    // alone.
    id = world.createCollider(d, world.createBody(b));
  } else {
    d.pose = pose;
    id = world.createCollider(d);
  }
  ASSERT_TRUE(id);
  Vec3 local{c.x, 0, c.z};
  // The turn is about the vertical, so the quad stays level and a start 3 m up in world space is
  // exactly 3 m along the ray from the surface.
  Vec3 above = pose.position + pose.rotation * local + Vec3{0, 3, 0};
  auto hit = world.raycast(above, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, id);
  EXPECT_EQ(hit->userData, 77u);
  EXPECT_NEAR(hit->distance, 3, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
  // Counts index triples, so 1 means the indices from position 3 onwards.
  EXPECT_EQ(hit->triangleIndex, c.triangle);
  EXPECT_NEAR(hit->barycentric.x, c.weights.x, 1e-3f);
  EXPECT_NEAR(hit->barycentric.y, c.weights.y, 1e-3f);
  EXPECT_NEAR(hit->barycentric.z, c.weights.z, 1e-3f);
  EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 1e-3f);
  EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 1e-3f);
}

// Two placements times three points give six tests, named like StaticBody_NearCornerD. That last
// point shows why D's uv is bent: the weights give 0.05(1,0) + 0.05(0,1) + 0.9(0.5,0.9) = (0.5,
// 0.86), where a plain x/10, z/10 mapping would give (0.95, 0.95).
INSTANTIATE_TEST_SUITE_P(
    Points, MeshUvTest,
    ::testing::Combine(::testing::Values(MeshPlacement{"StaticCollider", false}, MeshPlacement{"StaticBody", true}),
                       ::testing::Values(
                           // Triangle 0 (A C B): p = 0.5 A + 0.2 C + 0.3 B.
                           UvCase{"FirstTriangle", 3, 2, 0, {0.5f, 0.2f, 0.3f}, {0.3f, 0.2f}},
                           // Triangle 1 (B C D): p = 0.4 B + 0.3 C + 0.3 D -> 0.4(1,0) + 0.3(0,1) + 0.3(0.5,0.9).
                           UvCase{"SecondTriangle", 7, 6, 1, {0.4f, 0.3f, 0.3f}, {0.55f, 0.57f}},
                           UvCase{"NearCornerD", 9.5f, 9.5f, 1, {0.05f, 0.05f, 0.9f}, {0.5f, 0.86f}})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

TEST_F(QueriesTest, HeightFieldHitGivesHeightNormalAndGridPosition) {
  // A tilted plane sampled on a 5x5 grid over 40 x 20 m: h = 0.05 x + 0.1 z.
  HeightFieldShape f;
  f.columns = 5;
  f.rows = 5;
  f.sizeX = 40;
  f.sizeZ = 20;
  // Rows run along z and are stored one after another, x fastest. The 10 and 5 are the sample
  // spacings, 40 / (5 - 1) and 20 / (5 - 1), so they must change along with the sizes or counts
  // above.
  for (int r = 0; r < f.rows; ++r)
    for (int c = 0; c < f.columns; ++c) f.heights.push_back(0.05f * 10.0f * c + 0.1f * 5.0f * r);
  ColliderDesc d;
  d.shape = f;
  d.pose.position = {-100, 2, 50};
  d.userData = 9;
  ColliderId id = world.createCollider(d);
  ASSERT_TRUE(id);
  struct Case {
    float x, z;
  };
  // The field's position is its corner of least x and z, hence the offsets added to -100 and 50.
  // At (10, 15) the surface is at 2 + 0.5 + 1.5 = 4 and the grid position is (0.25, 0.75). The
  // samples lie on one plane, so the way a cell is split into triangles cannot change the expected
  // height.
  for (Case c : {Case{10, 15}, Case{33.3f, 2.5f}, Case{0.5f, 19.5f}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
    auto hit = world.raycast({-100 + c.x, 50, 50 + c.z}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, id);
    EXPECT_EQ(hit->userData, 9u);
    EXPECT_NEAR(hit->point.y, 2 + 0.05f * c.x + 0.1f * c.z, 1e-3f);
    // For a surface y = h(x, z) the upward normal is (-dh/dx, 1, -dh/dz), scaled to unit length.
    Vec3 n = Vec3{-0.05f, 1, -0.1f}.normalized();
    EXPECT_NEAR(dot(hit->normal, n), 1, 1e-4f);
    EXPECT_NEAR(hit->textureCoord.x, c.x / 40, 1e-4f);
    EXPECT_NEAR(hit->textureCoord.y, c.z / 20, 1e-4f);
  }
}

struct PrimitiveRay {
  const char* name;
  ShapeDesc shape;
  Pose pose;
  // The direction need not have unit length. HugeBox passes a longer one and still expects the
  // distance in metres along the ray, not a multiple of the vector.
  Vec3 origin, direction;
  float distance;  // expected; < 0: a miss
  Vec3 normal;
};

class PrimitiveRayTest : public PhysicsTest, public ::testing::WithParamInterface<PrimitiveRay> {};

TEST_P(PrimitiveRayTest, HitsExactly) {
  const PrimitiveRay& c = GetParam();
  ColliderDesc d;
  d.shape = c.shape;
  d.pose = c.pose;
  world.createCollider(d);
  auto hit = world.raycast(c.origin, c.direction, 50);
  // A miss ends here, which is why the rows that expect one can leave the normal empty.
  if (c.distance < 0) {
    EXPECT_FALSE(hit);
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  EXPECT_NEAR(dot(hit->normal, c.normal), 1, 1e-4f);
}

// A quarter turn about z lays the capsule's long axis, y by default, along x.
const Quat kOnItsSide = Quat::angleAxis(90, Vec3::forward());
// The capsule's second number is its full height, caps included: from y = 6 the upright one is met
// at 1.5, after 4.5 m, and the one on its side at its radius 0.5, after 5.5 m. For TurnedBox the
// ray runs at z = 0.3, so it meets the face at x = 0.3 - sqrt 2, about -1.11, or 3.89 m from its
// start. A ray that starts inside a box reports no hit, and PassesBeside clears the sphere by 1
// cm.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveRayTest,
    ::testing::Values(
        // Bullet's own ray test misses a few percent of rays on a box this big.
        PrimitiveRay{"HugeBox",
                     BoxShape{{2000, 0.5f, 2000}},
                     {{0, -0.5f, 0}, {}},
                     {37.3f, 0.8f, -61.9f},
                     {0.05f, -1, 0.03f},
                     0.8f * std::sqrt(1 + 0.0025f + 0.0009f),
                     {0, 1, 0}},
        // A cube turned 45°: the face towards -x,+z lies on -x + z = sqrt 2.
        PrimitiveRay{"TurnedBox",
                     BoxShape{{1, 1, 1}},
                     {{0, 0, 0}, Quat::angleAxis(45, Vec3::up())},
                     {-5, 0, 0.3f},
                     {1, 0, 0},
                     5 + 0.3f - std::sqrt(2.0f),
                     Vec3{-1, 0, 1}.normalized()},
        PrimitiveRay{"Sphere", SphereShape{2}, {{0, 0, 10}, {}}, {0, 0, 0}, {0, 0, 1}, 8, {0, 0, -1}},
        PrimitiveRay{"CapsuleSide", CapsuleShape{0.5f, 3}, {{0, 0, 0}, {}}, {-4, 1, 0}, {1, 0, 0}, 3.5f, {-1, 0, 0}},
        PrimitiveRay{"CapsuleCap", CapsuleShape{0.5f, 3}, {{0, 0, 0}, {}}, {0, 6, 0}, {0, -1, 0}, 4.5f, {0, 1, 0}},
        PrimitiveRay{
            "CapsuleOnItsSide", CapsuleShape{0.5f, 3}, {{0, 0, 0}, kOnItsSide}, {0, 6, 0}, {0, -1, 0}, 5.5f, {0, 1, 0}},
        PrimitiveRay{"StartsInside", BoxShape{{1, 1, 1}}, {{0, 0, 0}, {}}, {0, 0, 0}, {1, 0, 0}, -1, {}},
        PrimitiveRay{"PassesBeside", SphereShape{1}, {{0, 0, 5}, {}}, {1.01f, 0, 0}, {0, 0, 1}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueriesTest, LayerMaskTriggersAndIgnoredBodyAreSkipped) {
  auto box = [&](float y, int layer, bool trigger, BodyId body = {}) {
    ColliderDesc d;
    d.shape = BoxShape{{1, 0.1f, 1}};
    // With a body the collider is centred on it and the y argument is ignored; the body's own
    // height decides.
    d.pose.position = body ? Vec3{} : Vec3{0, y, 0};
    d.layer = layer;
    d.isTrigger = trigger;
    return world.createCollider(d, body);
  };
  BodyDesc bd;
  bd.position = {0, 8, 0};
  bd.type = BodyType::Kinematic;
  BodyId top = world.createBody(bd);
  // From the ray's start at y = 10 the order is: body at 8, trigger at 6, layer 3 at 4, layer 5 at
  // 2. Each filter step below removes the nearest one left, so the next one down must answer.
  ColliderId onBody = box(0, 1, false, top);
  ColliderId zone = box(6, 1, true);
  ColliderId upper = box(4, 3, false);
  ColliderId lower = box(2, 5, false);
  Vec3 from{0, 10, 0}, down{0, -1, 0};

  EXPECT_EQ(world.raycast(from, down, 20)->collider, onBody);
  // The filter is built up, not reset: later checks still ignore the body, and triggers stay off
  // once switched off. By default triggers are hit.
  QueryFilter f;
  f.ignoreBody = top;
  EXPECT_EQ(world.raycast(from, down, 20, f)->collider, zone);
  f.hitTriggers = false;
  EXPECT_EQ(world.raycast(from, down, 20, f)->collider, upper);
  // Clears the bit of layer 3 and leaves the other layers visible.
  f.layerMask = kAllLayers & ~(1u << 3);
  EXPECT_EQ(world.raycast(from, down, 20, f)->collider, lower);
  f.layerMask = 1u << 7;
  EXPECT_FALSE(world.raycast(from, down, 20, f));
  // Too short to reach anything.
  EXPECT_FALSE(world.raycast({0, 1, 0}, down, 0.5f));

  // No filter here, so all four come back, sorted from near to far whatever order they were
  // created in.
  std::vector<RaycastHit> all = world.raycastAll(from, down, 20);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].collider, onBody);
  EXPECT_EQ(all[1].collider, zone);
  EXPECT_EQ(all[2].collider, upper);
  EXPECT_EQ(all[3].collider, lower);
  // A collider without a body reports the default, empty id.
  EXPECT_EQ(all[3].body, BodyId{});
  EXPECT_EQ(all[0].body, top);
}

TEST_F(QueriesTest, HitsOnABodyNameTheColliderThatWasHit) {
  // A truck-like body of three parts; the engine maps each hit back through its userData.
  BodyDesc d;
  d.type = BodyType::Kinematic;
  BodyId body = world.createBody(d);
  std::vector<ColliderId> parts;
  for (int i = 0; i < 3; ++i) {
    ColliderDesc c;
    c.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
    // Cubes 1 m wide at x = 0, 3 and 6 leave 2 m gaps, so a probe at one centre cannot touch a
    // neighbour.
    c.pose.position = {3.0f * static_cast<float>(i), 0, 0};
    c.userData = 100 + static_cast<uint64_t>(i);
    parts.push_back(world.createCollider(c, body));
  }
  auto probe = [&](float x) { return world.raycast({x, 5, 0}, {0, -1, 0}, 10); };
  for (int i = 0; i < 3; ++i) {
    auto hit = probe(3.0f * static_cast<float>(i));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, parts[static_cast<size_t>(i)]);
    EXPECT_EQ(hit->userData, 100u + static_cast<uint64_t>(i));
    EXPECT_EQ(hit->body, body);
  }
  // Taking the middle part away must not shift the others' identities.
  world.destroyCollider(parts[1]);
  // The middle part is the telling one to remove: a lookup by position among the parts would now
  // give the last one a wrong identity.
  EXPECT_FALSE(probe(3));
  EXPECT_EQ(probe(6)->collider, parts[2]);
  EXPECT_EQ(probe(0)->collider, parts[0]);
}

TEST_F(QueriesTest, MeshOnADynamicBodyCollidesAsItsHull) {
  addGround();
  BodyDesc d;
  d.position = {0, 3, 0};
  d.mass = 5;
  BodyId body = world.createBody(d);
  MeshShape tetra;
  // The base lies at y = 0 in the body's own space, so the body's origin ends up at ground height
  // when the base lies flat.
  tetra.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 1, 0}};
  tetra.indices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
  ColliderDesc c;
  c.shape = tetra;
  ASSERT_TRUE(world.createCollider(c, body));
  // A 3 m fall takes about 0.8 s; the rest is time to settle.
  runSeconds(3);
  EXPECT_NEAR(world.position(body).y, 0, 0.05f);  // its flat face rests on the ground
  auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, body);
  EXPECT_EQ(hit->triangleIndex, -1);  // a hull has no triangles of the mesh
}

TEST_F(QueriesTest, SphereAndCapsuleCastsStopAtTheirSurface) {
  addGround();
  ColliderDesc wall;
  wall.shape = BoxShape{{0.5f, 2, 2}};
  // Puts the wall's near face at x = 5.
  wall.pose.position = {5.5f, 2, 0};
  ColliderId wallId = world.createCollider(wall);

  auto down = world.sphereCast({0, 3, 0}, 0.5f, {0, -1, 0}, 10);
  ASSERT_TRUE(down);
  // The distance is how far the centre travels, 3 - 0.5, while the point lies on the surface that
  // was touched.
  EXPECT_NEAR(down->distance, 2.5f, 0.01f);
  EXPECT_NEAR(down->point.y, 0, 0.01f);
  EXPECT_NEAR(down->normal.y, 1, 1e-3f);

  // The position is the capsule's centre and 2 its full height, so its lower end is at y = 0.5 and
  // the ground cannot be the first hit.
  auto side = world.capsuleCast({0, 1.5f, 0}, 0.4f, 2, {1, 0, 0}, 10);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->collider, wallId);
  EXPECT_NEAR(side->distance, 5 - 0.4f, 0.01f);
  EXPECT_NEAR(side->normal.x, -1, 1e-3f);

  // Sliding along the floor it rests on is not a hit.
  EXPECT_FALSE(world.sphereCast({-5, 0.5f, 0}, 0.5f, {0, 0, 1}, 3));
}

TEST_F(QueriesTest, CapsuleOverlapsSayHowToGetOut) {
  addGround();
  // The lower end is at 0.8 - 1.0 = -0.2, which is 0.2 m into the ground. Moving the capsule by
  // depth along direction frees it. At 1.1 the end is 0.1 m clear and the list is empty.
  std::vector<Penetration> p = world.capsuleOverlaps({0, 0.8f, 0}, 0.5f, 2.0f);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].direction.y, 1, 1e-3f);
  EXPECT_NEAR(p[0].depth, 0.2f, 0.01f);
  EXPECT_TRUE(world.capsuleOverlaps({0, 1.1f, 0}, 0.5f, 2.0f).empty());
}

}  // namespace
}  // namespace snow::test
