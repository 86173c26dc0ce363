// Tracks pressed into snow height maps: the brush, the painters and their surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/engine_fixture.h"
#include "weather/DrawWithMouse.h"
#include "weather/DynamicDirt.h"
#include "weather/SnowHeightMap.h"

namespace snow::test {
namespace {

// Drives the painters of tracks from three sides: the stamp functions on bare height maps, the
// painter components in a running scene, and the content check on packs written to disk. The stamp
// tests need no engine and compare texels before and after a pass. The scene tests lay a 10 m
// square of snow, hang painters over it, run frames and read the depths back from the map that the
// painters put on the surface's material. A painter's first frame on a surface sets up that map
// without marking it, so a scene test must run further frames before it looks for depth.
constexpr int kSide = track::kHeightMapSize;
constexpr int kSnowLayer = 11;

/// A map that is not flat, so a pass that writes where it should not is seen.
std::unique_ptr<RenderTexture> unevenMap() {
  // The pattern depends on the index alone, so two calls give equal maps, which lets a test stamp
  // one and compare it with another. For i = 1 the product ends in 761, so v = 0.761 and the texel
  // is {0.761, 0.3805, 0.239, 1}.
  auto m = std::make_unique<RenderTexture>("Height", kSide, kSide);
  std::vector<Color> px(static_cast<std::size_t>(kSide) * kSide);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const float v = static_cast<float>((i * 2654435761u) % 1000) / 1000.0f;
    // Alpha is negative at indices divisible by 7, outside the usual 0 to 1, so a pass that clamps
    // or rewrites alpha changes the map visibly.
    px[i] = {v, v * 0.5f, 1 - v, (i % 7 == 0) ? -0.25f : 1.0f};
  }
  m->setPixels(0, 0, kSide, kSide, px);
  return m;
}

// One pass over the map: the brushes are handed over together in a single call, so their order and
// overlap belong to the case. A brush is a place in texture coordinates, a size, a strength and,
// where given, a colour.
struct StampCase {
  const char* what;
  std::vector<TrackBrush> brushes;
};

TEST(SnowHeightMapTest, FootprintStampGivesTheWholePassTexelsAndUploadsOnlyItsRectangles) {
  // The cases aim at where a rectangle worked out from a brush can go wrong: centres between
  // texels, rectangles cut by one or two borders, a centre outside the map at u = 1.002, and
  // brushes that touch the same texels within a pass.
  const std::vector<StampCase> cases = {
      {"centre, the cap size", {{{0.5f, 0.5f}, 1.625f, 0.8f}}},
      {"off the texel grid", {{{0.123456f, 0.654321f}, 1.2f, 1}}},
      {"clipped at a corner", {{{0.0f, 1.0f}, 3.25f, 0.6f}}},
      {"past the edge", {{{1.002f, 0.3f}, 1.625f, 0.6f}}},
      {"two that overlap", {{{0.4f, 0.4f}, 1.625f, 0.9f}, {{0.403f, 0.401f}, 1.625f, 0.3f}}},
      {"four wheels in one pass",
       {{{0.2f, 0.2f}, 1, 0.5f}, {{0.22f, 0.2f}, 1, 0.5f}, {{0.2f, 0.25f}, 1, 0.5f}, {{0.7f, 0.9f}, 1, 0.5f}}},
      {"grey brush colour", {{{0.6f, 0.6f}, 2, 1, {0.5f, 0.5f, 0.5f, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto whole = unevenMap();
    auto part = unevenMap();
    // Taken after the fill and before the stamp, so that first upload does not count as a change.
    // Both maps have had the same history up to here, and the number serves as the starting point
    // for both.
    const auto seen = part->version();
    track::stampWhole(*whole, c.brushes);
    track::stamp(*part, c.brushes);
    // Compared exactly, with no tolerance: stamping by rectangles must give the same floats as the
    // pass over the whole map.
    ASSERT_TRUE(whole->pixels() == part->pixels());
    // Guards the comparison above, which two functions that did nothing would also pass.
    EXPECT_NE(whole->pixels(), unevenMap()->pixels());
    auto changes = part->changesSince(seen);
    EXPECT_FALSE(changes.whole);
    // Areas are summed per rectangle, so texels covered by two rectangles count twice. A brush
    // reaches 4 texels per unit of size, so the largest here, 3.25, has a radius of 13 and fits
    // well inside the 40 by 40 allowed for each brush.
    int area = 0;
    for (const auto& r : changes.rects) area += r.width * r.height;
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 40 * 40 * static_cast<int>(c.brushes.size()));
    // The whole pass reports a whole change, which shows that the two functions differ in what
    // they upload though not in the texels they leave.
    EXPECT_TRUE(whole->changesSince(seen).whole);
  }
}

// A stamp keeps the deeper of the old and the new depth. After 0.9, neither a 0.3 stamp nor a
// second 0.9 stamp may change a texel, so depth neither falls back nor builds up.
TEST(SnowHeightMapTest, PressingPressesDownAndNeverLifts) {
  RenderTexture m("Height", kSide, kSide);
  const TrackBrush deep{{0.5f, 0.5f}, 1.625f, 0.9f};
  track::stamp(m, {&deep, 1});
  const int c = kSide / 2;
  // The centre of the map falls between texels, so the one read here lies slightly off the brush's
  // middle; hence the tolerance.
  EXPECT_NEAR(m.getPixel(c, c).r, 0.9f, 0.02f);
  EXPECT_EQ(m.getPixel(c + 7, c).r, 0);  // the radius is 6.5 texels
  const auto before = m.pixels();
  const TrackBrush shallow{{0.5f, 0.5f}, 1.625f, 0.3f};
  track::stamp(m, {&shallow, 1});
  track::stamp(m, {&deep, 1});
  EXPECT_TRUE(m.pixels() == before);
}

TEST(SnowHeightMapTest, BrushSizeFollowsSpeedAndFrameRate) {
  struct Case {
    float kmh;
    int fps;
    float size;
  };
  // Sizes of zero or below zero speed give no brush. Above that the size grows up to a cap that
  // depends on the frame rate: 1.625 at 60 frames a second and 3.25 at 30, twice as large at half
  // the rate. Below the cap the rate counts otherwise, as 1 km/h gives 1.2 at 60 but 1.1 at 30.
  const Case cases[] = {{0, 60, 0},           {-4, 60, 0},      {0.5f, 60, 0.55f}, {1, 60, 1.2f},
                        {3.125f, 60, 1.625f}, {80, 60, 1.625f}, {1, 30, 1.1f},     {80, 30, 3.25f}};
  for (const auto& c : cases) EXPECT_NEAR(DrawWithMouse::brushSizeAt(c.kmh, c.fps), c.size, 1e-5) << c.kmh << " km/h";
  // At rest the brush leaves the map as it was, not even a texel rewritten.
  RenderTexture m("Height", kSide, kSide);
  const auto v = m.version();
  // Strength is full, so it is the zero size alone that must keep the stamp from touching the map.
  const TrackBrush rest{{0.5f, 0.5f}, DrawWithMouse::brushSizeAt(0, 60), 1};
  track::stamp(m, {&rest, 1});
  EXPECT_EQ(m.version(), v);
}

// Scene fixture that owns the material and texture of one snow surface. Call surface() once per
// test: a second call would replace both while the first surface's renderer still points at them.
class SnowTracksTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  /// A 10 m square of snow at the origin, texture coordinates 0..1 from -5 to 5 along X and Z.
  SceneObject& surface(const char* name = "Snow", bool heightMap = true) {
    SceneObject& o = scene().createObject(name);
    o.tag = "Displacer";
    o.layer = kSnowLayer;
    // The triangles are wound so that the cross product of their edges points up. Corner
    // coordinates run with X and Z, which is what depthAt() counts on when it turns a world
    // position into a texel.
    o.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2},
                                           {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    auto& r = o.addComponent<MeshRenderer>();
    material_ = std::make_unique<Material>("SnowSurface", "Snow");
    // Flat, untouched snow. Its size and format are this fixture's own, so a map of side kSide in
    // float format found later on the material must come from a painter.
    flat_ = std::make_unique<Texture>("Flat", 256, 256, Color{0, 0, 0, 0});
    if (heightMap) material_->setTexture(material_property::kHeightMap, flat_.get());
    r.sharedMaterial = material_.get();
    return o;
  }
  // The hook is the painter's own object, so `at` is where it paints from: callers place it 2 m
  // above the snow. Strength 0.8 is why the tests look for depths above 0.7.
  DrawWithMouse& hookPainter(const char* name, Vec3 at) {
    SceneObject& h = scene().createObject(name);
    h.transform().setPosition(at);
    auto& p = h.addComponent<DrawWithMouse>();
    p.hook = &h.transform();
    p._brushSize = 1.625f;
    p._brushStrength = 0.8f;
    return p;
  }
  // Shifts world metres to 0..10 and scales them to texels, X to the column and Z to the row: x =
  // 1 gives 0.6 of the side. Positions must lie from -5 up to but not including 5, since 5 would
  // give the column after the last.
  static float depthAt(const RenderTexture& m, float x, float z) {
    return m.getPixel(static_cast<int>((x + 5) / 10 * kSide), static_cast<int>((z + 5) / 10 * kSide)).r;
  }

  // Owned here because the renderer is handed a plain pointer to the material, and the material
  // one to the texture.
  std::unique_ptr<Material> material_;
  std::unique_ptr<Texture> flat_;
};

TEST_F(SnowTracksTest, PaintersOnOneSurfaceShareItsHeightMapAndTheFirstTouchPaintsNothing) {
  SceneObject& snow = surface();
  auto& a = hookPainter("HookA", {1, 2, 1});
  auto& b = hookPainter("HookB", {-2, 2, -3});
  // One frame is the first touch: both painters find the surface and agree on a map, and the depth
  // at HookA is still zero when it is read below.
  runFrames(1);
  ASSERT_TRUE(a._splatmap);
  EXPECT_EQ(a._splatmap.get(), b._splatmap.get());
  EXPECT_EQ(a.target.get(), &snow);
  const Material& m = snow.getComponent<MeshRenderer>()->material();
  EXPECT_EQ(m.getTexture("_HeightMap"), a._splatmap.get());
  // The same texture sits under both names, so one stamp changes the height and the shading
  // together.
  EXPECT_EQ(m.getTexture("_OcclusionMap"), a._splatmap.get());
  EXPECT_EQ(a._splatmap->width(), kSide);
  EXPECT_TRUE(a._splatmap->isFloat());
  // Two painters, one component: the map is kept on the surface, and that is how the second
  // painter comes to the first one's texture.
  EXPECT_EQ(snow.getComponents<SnowHeightMap>().size(), 1u);
  EXPECT_EQ(depthAt(*a._splatmap, 1, 1), 0);
  runFrames(2);
  EXPECT_GT(depthAt(*a._splatmap, 1, 1), 0.7f);
  EXPECT_GT(depthAt(*a._splatmap, -2, -3), 0.7f);
  // A spot under neither hook stays flat, so the depths above are local marks and not a change of
  // the whole map.
  EXPECT_EQ(depthAt(*a._splatmap, 3, -3), 0);
}

TEST_F(SnowTracksTest, APersonStandingStillKeepsStampingScatteredAroundWhereTheyStand) {
  surface();
  SceneObject& walker = scene().createObject("Player");
  walker.transform().setPosition({1, 0.05f, -1});
  walker.addComponent<CharacterController>();
  auto& feet = walker.addComponent<DrawWithMouse>();
  // Here the painter follows a person in place of a hook, and it is the controller's position that
  // decides where the stamps go.
  feet.Person = walker.getComponent<CharacterController>();
  feet._brushSize = 0.5f;  // 2 texels: each stamp is seen on its own
  feet._brushStrength = 1;
  // The move comes before each frame because a controller learns whether it stands on something
  // from its latest move. Without the downward step there would be no ground contact to stamp on.
  for (int i = 0; i < 60; ++i) {
    feet.Person->move({0, -0.05f, 0});  // standing: gravity alone
    runFrames(1);
  }
  ASSERT_TRUE(feet.Person->isGrounded());
  ASSERT_TRUE(feet._splatmap);
  // Pressed texels lie within the scatter of the standing point, and are spread over it.
  const RenderTexture& m = *feet._splatmap;
  // Start values beyond any position on the surface, so the first pressed texel replaces both.
  float minX = 1e9f, maxX = -1e9f;
  int pressed = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (m.getPixel(x, y).r > 0) {
        // The inverse of depthAt(), with half a texel added so that the distance is measured from
        // the texel's middle.
        const float wx = (static_cast<float>(x) + 0.5f) / kSide * 10 - 5;
        const float wz = (static_cast<float>(y) + 0.5f) / kSide * 10 - 5;
        // The person stands at (1, -1), hence the signs. The limit is 0.35 m of scatter with 0.03
        // m to spare.
        EXPECT_LT(std::hypot(wx - 1, wz + 1), 0.35f + 0.03f) << x << ", " << y;
        minX = std::min(minX, wx);
        maxX = std::max(maxX, wx);
        ++pressed;
      }
  // One stamp of radius 2 covers about 13 texels, so more than 100 cannot come from stamping the
  // same spot again and again.
  EXPECT_GT(pressed, 100);
  // Texels within 0.38 m of the centre can span at most 0.76 m, so 0.4 m asks for marks on both
  // sides or far out.
  EXPECT_GT(maxX - minX, 0.4f);
}

TEST_F(SnowTracksTest, OnlyDisplacerSurfacesArePainted) {
  SceneObject& road = surface("Road");
  // Retagged before the first frame. The collider, layer, material and height map stay as on real
  // snow, so the tag is the only thing that can turn the painter away.
  road.tag = "Untagged";
  auto& p = hookPainter("Hook", {0, 2, 0});
  runFrames(3);
  EXPECT_FALSE(p.target);
  EXPECT_FALSE(road.getComponent<SnowHeightMap>());
}

// A missing reference must stop just the component that lacks it. The four frames show that the
// line is written once and not per frame, and the complete painter beside them still presses its
// track.
TEST_F(SnowTracksTest, MissingReferencesStopThatPainterWithOneLineNamingObjectComponentAndField) {
  surface();
  scene().createObject("Lost").addComponent<DrawWithMouse>();
  scene().createObject("LostPattern").addComponent<DrawWithMousePattern>();
  scene().createObject("Dirt").addComponent<DynamicDirt>();
  auto& fine = hookPainter("Hook", {0, 2, 0});
  runFrames(4);
  EXPECT_EQ(engine->log().count("Lost (DrawWithMouse.hook)"), 1u);
  EXPECT_EQ(engine->log().count("LostPattern (DrawWithMousePattern.hook)"), 1u);
  EXPECT_EQ(engine->log().count("Dirt (DynamicDirt._renderer)"), 1u);
  ASSERT_TRUE(fine._splatmap);
  EXPECT_GT(depthAt(*fine._splatmap, 0, 0), 0.7f);
}

TEST_F(SnowTracksTest, DynamicDirtBlackensTexelsUnderWheelsFromTheWorldOrigin) {
  SceneObject& snow = surface();
  auto& d = snow.addComponent<DynamicDirt>();
  d._renderer = snow.getComponent<MeshRenderer>();
  d.TextureScale = 2;
  SceneObject& wheel = scene().createObject("Wheel");
  // The mask is addressed from the world origin, not through the surface's coordinates, and this X
  // even lies off the 10 m square. At 2 texels a metre, 10.4 gives 20.8 and 3.9 gives 7.8, so
  // texel (20, 7). The point 0.1 m ahead has z = 4.0, which gives row 8.
  wheel.transform().setPosition({10.4f, 0.5f, 3.9f});
  d.Wheels.push_back(&wheel.transform());
  // Must come before the first frame: the mask starts with the contents of the surface's height
  // map, and black marks can be told apart only on white.
  flat_->fill({1, 1, 1, 1});
  runFrames(1);
  ASSERT_TRUE(d.DirtyMask);
  EXPECT_NE(d.DirtyMask.get(), flat_.get());
  EXPECT_EQ(snow.getComponent<MeshRenderer>()->material().getTexture("_OcclusionMap"), d.DirtyMask.get());
  EXPECT_EQ(d.DirtyMask->getPixel(20, 7), (Color{0, 0, 0, 1}));
  EXPECT_EQ(d.DirtyMask->getPixel(20, 8), (Color{0, 0, 0, 1}));  // 0.1 m forward
  EXPECT_EQ(d.DirtyMask->getPixel(25, 7), (Color{1, 1, 1, 1}));
  // The source texture stays white, so the dirt goes to a texture of the component's own.
  EXPECT_EQ(flat_->getPixel(20, 7), (Color{1, 1, 1, 1}));
}

TEST_F(SnowTracksTest, ContentCheckNamesSnowSurfacesWithoutMeshColliderOrHeightMap) {
  TempDir content;
  // Makes the folders on the way first, as opening a file for writing does not. The temporary
  // stream closes at the end of its statement, so the text is on disk before the check reads it.
  auto write = [&](const std::string& rel, const std::string& text) {
    auto p = content.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
  write("garage/pack.json",
        R"({"name": "garage", "scenes": {"Field": "scenes/Field.json"}, "assets": ["assets/snow.json"]})");
  write("garage/assets/snow.json", R"({"textures": {"Flat": {"width": 4, "height": 4, "float": true}},
      "meshes": {"Patch": {"shape": "Plane", "size": [1, 0, 1]}},
      "materials": {"Painted": {"shader": "Snow", "textures": {"_HeightMap": "Flat", "_OcclusionMap": "Flat"}},
                    "Plain": {"shader": "Snow"}}})");
  const std::string collider =
      R"({"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 2, 1]})";
  // Builds one tagged object as JSON. The two arguments switch the collider and pick the material,
  // so each surface in the scene lacks at most one thing.
  auto field = [&](const char* name, bool withCollider, const char* material) {
    return std::string(R"({"name": ")") + name + R"(", "tag": "Displacer", "components": [)" +
           (withCollider ? collider + ", " : "") + R"({"type": "MeshRenderer", "mesh": "Patch", "material": ")" +
           material + R"("}]})";
  };
  write("garage/scenes/Field.json",
        R"({"objects": [{"name": "Hook", "components": [{"type": "DrawWithMouse", "hook": "Hook"}]},
                        {"name": "Second", "components": [{"type": "DrawWithMousePattern", "hook": "Second"}]}, )" +
            field("Fine", true, "Painted") + ", " + field("NoCollider", false, "Painted") + ", " +
            field("NoMap", true, "Plain") + "]}");
  std::ostringstream out;
  // The result is 1 though two surfaces are at fault, so it must not be read as a count of them;
  // the report text tells which ones.
  EXPECT_EQ(checkContent(content.path(), engine->registry(), out, engine.get()), 1);
  const std::string report = out.str();
  EXPECT_NE(report.find("snow surface \"NoCollider\" has no MeshCollider"), std::string::npos) << report;
  EXPECT_NE(report.find("snow surface \"NoMap\" has no material with a \"_HeightMap\""), std::string::npos) << report;
  // Searched with its quotes, the way the report writes surface names.
  EXPECT_EQ(report.find("\"Fine\""), std::string::npos) << report;
  // Told once, by the scene's first painter.
  EXPECT_EQ(report.find("Second"), std::string::npos) << report;
}

}  // namespace
}  // namespace snow::test
