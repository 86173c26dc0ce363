// Pieces of the render model: textures written in parts, the camera's projection, meshes and
// materials read from content.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/asset_type.h"
#include "platform/device_info.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "tests/platform/content/content_fixture.h"

namespace snow {
namespace {

// Follows one reader of a texture: it keeps a version number and asks changesSince for what was
// written after it. Writes that overlap are merged, writes over the edge are clipped, and too many
// separate ones become a full upload.
TEST(Texture, WritesAreRememberedAsFewRectanglesToUpload) {
  RenderTexture t("Height", 64, 32);
  EXPECT_TRUE(t.isFloat());
  // Seven levels for 64 by 32: the longer side halves through 64, 32, 16, 8, 4, 2 and 1.
  EXPECT_EQ(t.mipLevels(), 7);
  EXPECT_TRUE(t.changesSince(0).whole);  // new: all of it goes up once
  std::uint64_t seen = t.version();
  EXPECT_FALSE(t.changesSince(seen).whole);
  EXPECT_TRUE(t.changesSince(seen).rects.empty());

  std::vector<Color> brush(4 * 4, {0.5f, 0, 0, 1});
  t.setPixels(10, 10, 4, 4, brush);
  t.setPixels(13, 12, 4, 4, brush);  // overlaps the first: one stroke
  t.setPixels(40, 2, 4, 4, brush);   // elsewhere
  t.setPixels(62, 30, 4, 4, brush);  // hangs off the corner: clipped
  // Four writes, three rectangles. The first two cover x 10 to 14 and 13 to 17, y 10 to 14 and 12
  // to 16, so their union is 7 by 6. The last would run to 66, 34 and is cut at 64, 32, which
  // leaves 2 by 2.
  Texture::Changes c = t.changesSince(seen);
  EXPECT_FALSE(c.whole);
  ASSERT_EQ(c.rects.size(), 3u);
  EXPECT_EQ(c.rects[0], (Texture::Rect{10, 10, 7, 6}));
  EXPECT_EQ(c.rects[1], (Texture::Rect{40, 2, 4, 4}));
  EXPECT_EQ(c.rects[2], (Texture::Rect{62, 30, 2, 2}));
  EXPECT_EQ(t.getPixel(63, 31).r, 0.5f);
  EXPECT_EQ(t.getPixel(64, 31).a, 0);  // outside reads as nothing
  seen = t.version();
  EXPECT_TRUE(t.changesSince(seen).rects.empty());

  // Many scattered dabs: cheaper to send it all.
  for (int i = 0; i < 20; ++i) t.setPixel(i * 3, (i * 7) % 32, {1, 1, 1, 1});
  // Twenty single pixels, each 3 further along x, never touch one another and so cannot merge as
  // the strokes did. Three rectangles were still listed singly; twenty are not.
  EXPECT_TRUE(t.changesSince(seen).whole);
  std::uint64_t v = t.version();
  // The brush would cover -10 to -6 on both axes. A new version here would make readers fetch
  // again for no new pixels.
  t.setPixels(-10, -10, 4, 4, brush);  // wholly outside: nothing changes
  EXPECT_EQ(t.version(), v);
}

// Two readers hold separate version marks on one texture. changesSince works from the mark it is
// given, so a fetch for one reader must not use up the changes still owed to the other.
TEST(Texture, EachReaderGetsEveryRectangleWrittenSinceItLastLooked) {
  Texture t("Canvas", 64, 64);
  std::uint64_t window = t.version(), screenshot = t.version();
  std::vector<Color> dab(2 * 2, {1, 0, 0, 1});
  t.setPixels(4, 4, 2, 2, dab);
  // The window fetches what changed; a second reader must still see that stroke later.
  ASSERT_EQ(t.changesSince(window).rects.size(), 1u);
  window = t.version();
  t.setPixels(40, 40, 2, 2, dab);
  Texture::Changes forWindow = t.changesSince(window), forShot = t.changesSince(screenshot);
  ASSERT_EQ(forWindow.rects.size(), 1u);
  EXPECT_EQ(forWindow.rects[0], (Texture::Rect{40, 40, 2, 2}));
  ASSERT_EQ(forShot.rects.size(), 2u);
  EXPECT_EQ(forShot.rects[0], (Texture::Rect{4, 4, 2, 2}));
  // A stroke that grows over frames stays one rectangle for a reader that missed its start.
  t.setPixels(5, 5, 2, 2, dab);
  forShot = t.changesSince(screenshot);
  ASSERT_EQ(forShot.rects.size(), 2u);
  // The new dab spans 5 to 7 and the old one 4 to 6, so together they make a 3 by 3 square. The
  // grown rectangle now comes after the one at 40, 40, hence index 1 instead of 0.
  EXPECT_EQ(forShot.rects[1], (Texture::Rect{4, 4, 3, 3}));
  // A resize is the whole texture for every reader, however recent.
  window = t.version();
  // The window's mark is taken right before this, so the resize is all it missed. Old rectangles
  // could not serve it: the one at 40, 40 lies outside a 32 by 32 texture.
  t.resize(32, 32);
  EXPECT_TRUE(t.changesSince(window).whole);
  EXPECT_TRUE(t.changesSince(screenshot).whole);
}

TEST(Material, PropertiesReadTheirDefaultsUntilSetAndCopiesAreIndependent) {
  Material m("Body");
  EXPECT_EQ(m.getFloat("_Snow"), 0);
  EXPECT_EQ(m.color(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(m.getTexture("_EmissionMap"), nullptr);
  Texture glow("Glow");
  m.setFloat("_Snow", 0.25f);
  m.setTexture("_EmissionMap", &glow);
  // Cloning carries over the values set so far. Numbers then part ways, as writing 1 to the copy
  // leaves 0.25 in the original, but both materials point at the same texture.
  std::unique_ptr<Material> copy = m.clone("Body (Instance)");
  copy->setFloat("_Snow", 1);
  EXPECT_EQ(m.getFloat("_Snow"), 0.25f);
  EXPECT_EQ(copy->getTexture("_EmissionMap"), &glow);
  EXPECT_TRUE(copy->hasProperty("_Snow"));
  EXPECT_FALSE(copy->hasProperty("_Tint"));
  {
    Texture gone("Gone");
    // The texture dies at the end of this block while the material lives on, so a plain stored
    // pointer would dangle. Reading the property must notice the destruction and give null.
    m.setTexture("_BaseMap", &gone);
  }
  EXPECT_EQ(m.getTexture("_BaseMap"), nullptr);  // a destroyed texture reads as none
}

class ProjectionTest : public test::EngineFixture {};

// A 60° camera on a 16:9 screen at the origin looking along +z.
TEST_F(ProjectionTest, WorldPointsLandWhereTheScreenShowsThem) {
  // Set before projecting, because the camera takes its aspect ratio from the device's screen
  // size.
  engine->device().screenWidth = 1600;
  engine->device().screenHeight = 900;
  SceneObject& o = scene().createObject("Camera");
  auto& cam = o.addComponent<Camera>();
  cam.fieldOfView = 60;
  // Half of the 60° field of view, which is vertical. At depth 10 the view reaches 10 * tan 30°,
  // about 5.77, up and down, and 1.78 times that, about 10.26, to each side.
  const float t30 = std::tan(30 * kDeg2Rad), aspect = 1600.0f / 900.0f;
  // Viewport x and y run from 0 at the left and bottom to 1 at the right and top; z is the depth
  // along the view direction. The fourth case lies half way from the centre to the right and
  // bottom edges, so it lands at 0.75, 0.25.
  struct Case {
    Vec3 world;
    Vec3 viewport;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0.5f, 0.5f, 10}},
      {{0, 10 * t30, 10}, {0.5f, 1, 10}},            // top edge
      {{-10 * t30 * aspect, 0, 10}, {0, 0.5f, 10}},  // left edge
      {{5 * t30 * aspect, -5 * t30, 10}, {0.75f, 0.25f, 10}},
      {{0, 0, -10}, {0.5f, 0.5f, -10}},  // behind: negative depth
  };
  for (const Case& c : cases) {
    Vec3 v = cam.worldToViewport(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
  }
  // Turned and moved: the point straight ahead is still the centre.
  o.transform().setPosition({5, 2, 0});
  o.transform().lookAt({5, 2, -30});
  // The camera now faces -z, so a point at world z -30 has a positive depth of 30: depth is
  // measured from the camera, not along the world axis.
  Vec3 v = cam.worldToViewport({5, 2, -30});
  EXPECT_NEAR(v.x, 0.5f, 1e-4f);
  EXPECT_NEAR(v.y, 0.5f, 1e-4f);
  EXPECT_NEAR(v.z, 30, 1e-3f);
  // A point in the camera's plane stays finite.
  EXPECT_TRUE(cam.worldToViewport({6, 2, 0}).isFinite());
}

// A terrain is cut into squares so the front end can shade the near ones apart: every triangle
// lands in exactly one piece, whose bounds hold it, and a narrow mesh stays whole.
TEST(Mesh, AWideMeshIsCutIntoSquaresHoldingEachTriangleOnce) {
  std::vector<float> flat(33 * 33, 0.5f);
  const MeshData ground = terrainMesh(flat, {200, 4, 100});
  Mesh m("Ground", ground);
  // 100 m does not divide evenly into 40 m squares: 2.5 rounds up to 3, and 5 times 3 gives 15.
  ASSERT_EQ(m.parts().size(), 15u) << "5 squares of 40 m along 200 m, 3 along 100 m";
  // Collects triangles regardless of their order and of which corner comes first. Moving the
  // smallest index to the front turns 7, 2, 5 into 2, 5, 7 but 7, 5, 2 into 2, 7, 5, so a flipped
  // triangle still differs. The multiset keeps duplicates, so a triangle stored twice is noticed.
  auto triangles = [](const std::vector<std::uint32_t>& indices, std::size_t from, std::size_t count) {
    std::multiset<std::array<std::uint32_t, 3>> out;
    for (std::size_t i = from; i + 2 < from + count; i += 3) {
      std::array<std::uint32_t, 3> t{indices[i], indices[i + 1], indices[i + 2]};
      std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());  // same triangle, same winding
      out.insert(t);
    }
    return out;
  };
  std::size_t covered = 0;
  for (const MeshPart& p : m.parts()) {
    // Each piece must start where the last one ended. With the total checked after the loop, this
    // proves that no index is skipped or shared between pieces.
    ASSERT_EQ(p.firstIndex, covered) << "pieces follow one another";
    covered += p.indexCount;
    // A piece may overhang its square by one grid cell, because triangles are not split at the
    // border. 33 samples make 32 cells, so the limits are 46.25 m along x and 43.125 m along z.
    EXPECT_LE(p.boundsMax.x - p.boundsMin.x, kMeshPartSide + 200.0f / 32);
    EXPECT_LE(p.boundsMax.z - p.boundsMin.z, kMeshPartSide + 100.0f / 32);
    for (std::size_t i = p.firstIndex; i < p.firstIndex + p.indexCount; ++i) {
      const Vec3 v = m.data().vertices[m.data().indices[i]].position;
      EXPECT_TRUE(v.x >= p.boundsMin.x && v.x <= p.boundsMax.x && v.z >= p.boundsMin.z && v.z <= p.boundsMax.z);
    }
  }
  EXPECT_EQ(covered, ground.indices.size());
  // Cutting may reorder the indices, so the lists are compared as collections of triangles. Vertex
  // numbers must stay the same for this to hold.
  EXPECT_EQ(triangles(m.data().indices, 0, covered), triangles(ground.indices, 0, ground.indices.size()));

  const MeshData box = Mesh::generateData(SolidShape::Box, {30, 2, 30});
  // Reuses the mesh that had 15 pieces, which must go with the old data since their index ranges
  // belong to the terrain. At 30 m the box is narrower than one square and stays whole.
  m.setData(box);
  EXPECT_TRUE(m.parts().empty());
  EXPECT_EQ(m.data().indices, box.indices);
}

TEST(Mesh, GeneratedSolidsFitTheirSizeWithOutwardNormals) {
  AssetRegistry kinds;
  registerPlatformAssetKinds(kinds);
  for (SolidShape s : {SolidShape::Box, SolidShape::Cylinder, SolidShape::Sphere, SolidShape::Plane}) {
    auto m = Mesh::generate("M", s, {2, 4, 6});
    ASSERT_GT(m->triangleCount(), 0u);
    // Printed as content would write it.
    EXPECT_EQ(readAssetText(*kinds.find("Mesh"), *m, "shape"), kSolidShapeNames[static_cast<std::size_t>(s)]);
    // Solids are centred on the origin, so a size of 2, 4, 6 puts the largest x at 1 and the
    // smallest z at -3.
    EXPECT_NEAR(m->boundsMax().x, 1, 1e-4f);
    EXPECT_NEAR(m->boundsMin().z, -3, 1e-4f);
    for (const MeshVertex& v : m->data().vertices) {
      EXPECT_NEAR(v.normal.length(), 1, 1e-4f);
      // Outward: the normal never points back towards the centre (plane: up).
      if (v.position.lengthSquared() > 1e-6f) {
        // A normal at right angles to the position gives 0, so a little room below zero absorbs
        // rounding. Vertices at the centre are skipped, having no outward direction.
        EXPECT_GE(dot(v.normal, v.position), -1e-4f);
      }
    }
  }
}

// A game folder's shader kind beside the engine's, which its materials may name.
class RenderContentTest : public test::ContentFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    ContentFixture::registerComponents(r);
    // Joins the kinds already registered, so a material may name "Glow", and the list of shaders
    // in the error for "Glass" includes it.
    r.shaderKinds().add({.name = "Glow", .vertex = "", .fragment = "", .properties = {}, .defines = {}});
  }
};

TEST_F(RenderContentTest, MaterialsMeshesAndTexturesComeFromAssetFilesAndScenesNameThem) {
  write({{"garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})"},
         // Materials written before the textures they name: kinds are read in their own order.
         {"garage/assets.json", R"({
           "materials": {"Snowfield": {"shader": "Lit", "colors": {"_Color": [0.9, 0.9, 1, 1]},
                                       "floats": {"_Snow": 1}, "textures": {"_HeightMap": "Height"}},
                         "Lamp": {"shader": "Glow"}},
           "textures": {"Height": {"width": 128, "height": 64, "color": [0, 0, 0.5, 0], "float": true}},
           "meshes": {"Wheel": {"shape": "Cylinder", "size": [0.4, 1, 1], "segments": 12, "color": [0.1, 0.1, 0.1]},
                      "Ramp": {"file": "models/ramp.json"},
                      "PaintedRamp": {"file": "models/ramp.json", "color": [0, 1, 0]}}})"},
         {"garage/models/ramp.json", R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 1]],
                                         "uvs": [[0, 0], [1, 0], [0, 1]], "colors": [[1, 0, 0], [1, 0, 0], [1, 0, 0]],
                                         "triangles": [0, 1, 2]})"},
         {"garage/scenes/S.json", R"({"objects": [{"name": "Field", "components": [
            {"type": "MeshRenderer", "mesh": "Ramp", "material": "Snowfield", "castShadows": false}]}]})"}});
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  const Material* m = pack->assets().find<Material>("Snowfield");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->getFloat("_Snow"), 1);
  ASSERT_TRUE(m->getTexture("_HeightMap"));
  EXPECT_EQ(m->getTexture("_HeightMap")->width(), 128);
  EXPECT_TRUE(m->getTexture("_HeightMap")->isFloat());
  const std::vector<Color>& pixels = m->getTexture("_HeightMap")->pixels();
  ASSERT_EQ(pixels.size(), 128u * 64u);
  EXPECT_EQ(pixels.back(), (Color{0, 0, 0.5f, 0}));
  ASSERT_TRUE(pack->assets().find<Material>("Lamp"));
  EXPECT_EQ(pack->assets().find<Material>("Lamp")->shader(), "Glow");
  const Mesh* wheel = pack->assets().find<Mesh>("Wheel");
  ASSERT_TRUE(wheel);
  EXPECT_NEAR(wheel->boundsMax().x, 0.2f, 1e-4f);
  EXPECT_EQ(wheel->data().vertices.front().color, (Color{0.1f, 0.1f, 0.1f}));
  // A file's own vertex colours stay unless the asset sets one.
  const Mesh* ramp = pack->assets().find<Mesh>("Ramp");
  const Mesh* painted = pack->assets().find<Mesh>("PaintedRamp");
  // Both read models/ramp.json. The green of one must not leak into the other, so each asset needs
  // vertices of its own.
  ASSERT_TRUE(ramp && painted);
  EXPECT_EQ(ramp->data().vertices[2].color, (Color{1, 0, 0}));
  EXPECT_EQ(ramp->data().vertices[2].uv, (Vec2{0, 1}));
  EXPECT_EQ(painted->data().vertices[2].color, (Color{0, 1, 0}));
  auto s = build(*pack, "S");
  SceneObject* field = s->findPath("Field");
  ASSERT_TRUE(field);
  auto* r = field->getComponent<MeshRenderer>();
  ASSERT_TRUE(r);
  // Compared by address: the renderer uses the pack's material itself, not a copy of it.
  EXPECT_EQ(r->activeMaterial(), m);
  ASSERT_TRUE(r->activeMesh());
  EXPECT_EQ(r->activeMesh()->triangleCount(), 1u);
  EXPECT_FALSE(r->castShadows);
}

// Paint is declared but holds a bad number; Pain is declared nowhere. The first reference must
// point to the error already listed, the second must say the name does not exist.
TEST_F(RenderContentTest, ANameOfARefusedAssetPointsAtItsErrorsNotAtATypo) {
  write({{"garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})"},
         {"garage/assets.json", R"({"materials": {"Paint": {"floats": {"_Snow": "lots"}}}})"},
         {"garage/scenes/S.json", R"({"objects": [{"name": "Cab", "components": [
            {"type": "MeshRenderer", "material": "Paint"}, {"type": "MeshRenderer", "material": "Pain"}]}]})"}});
  EXPECT_FALSE(load());
  std::vector<std::string> texts;
  for (const auto& e : errors) texts.push_back(e.text());
  // The whole list is compared, so the order counts, asset file before scene, and a further error
  // would fail the test.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "garage/assets.json: materials.Paint.floats._Snow: expected a number, got \"lots\"",
                       "garage/scenes/S.json: Cab: MeshRenderer.material: the material \"Paint\" has errors of its own",
                       "garage/scenes/S.json: Cab: MeshRenderer.material: no material named \"Pain\""}));
}

TEST_F(RenderContentTest, BadRenderAssetsAreNamedWithFileAndField) {
  struct Case {
    std::string assets, meshFile, expected;
  };
  const std::string at = "garage/assets.json: ";
  // Inputs break one rule at a time. Four height samples do form a 2 by 2 grid, so that case gets
  // past the grid check and fails on the value 2 at index 3. The mesh with both a shape and a file
  // comes with a readable w.json, so the clash itself is reported.
  const Case cases[] = {
      {R"({"textures": {"T": {"width": 100000}}})", "", at + "textures.T.width: 100000 is above the maximum, 4096"},
      {R"({"textures": {"T": {"float": "yes"}}})", "", at + "textures.T.float: expected true or false, got \"yes\""},
      {R"({"textures": {"T": {"colour": [0, 0, 0]}}})", "",
       at + "textures.T.colour: unknown key (did you mean \"color\"?)"},
      {R"({"materials": {"M": {"shader": ""}}})", "", at + "materials.M.shader: must not be empty"},
      {R"({"materials": {"M": {"shader": "Glass"}}})", "",
       at + "materials.M.shader: \"Glass\" is not one of Lit, Unlit, Glow, Sky, Particle"},
      {R"({"materials": {"M": {"floats": {"_Snow": "deep"}}}})", "",
       at + "materials.M.floats._Snow: expected a number, got \"deep\""},
      {R"({"materials": {"M": {"colors": {"_Color": [1, 1, 2]}}}})", "",
       at + "materials.M.colors._Color: colour parts go from 0 to 1, got [1,1,2]"},
      {R"({"materials": {"M": {"colors": [1, 1, 1]}}})", "",
       at + "materials.M.colors: expected an object of named values {\"name\": value, ...}, got [1,1,1]"},
      {R"({"materials": {"M": {"textures": {"_BaseMap": "Nope"}}}})", "",
       at + "materials.M.textures._BaseMap: no texture named \"Nope\""},
      {R"({"sprites": {"Nope": {}}, "materials": {"M": {"textures": {"_BaseMap": "Nope"}}}})", "",
       at + "materials.M.textures._BaseMap: asset \"Nope\" is a Sprite, not a Texture"},
      {R"({"meshes": {"W": {"shape": "Cone"}}})", "",
       at + "meshes.W.shape: \"Cone\" is not one of Box, Cylinder, Sphere, Plane"},
      {R"({"meshes": {"W": {}}})", "",
       at + "meshes.W: a mesh needs one of \"shape\" (one of Box, Cylinder, Sphere, Plane), \"file\" or \"heights\""},
      {R"({"meshes": {"W": {"shape": "Box", "file": "w.json"}}})",
       R"({"positions": [[0, 0, 0]], "triangles": [0, 0, 0]})",
       at + "meshes.W: a mesh needs one of \"shape\" (one of Box, Cylinder, Sphere, Plane), \"file\" or \"heights\""},
      {R"({"meshes": {"W": {"heights": [0, 0.5, 1]}}})", "",
       at + "meshes.W.heights: 3 samples do not make a square grid"},
      {R"({"meshes": {"W": {"heights": [0, 0.5, 1, 2]}}})", "", at + "meshes.W.heights[3]: 2 is above the maximum, 1"},
      {R"({"meshes": {"W": {"shape": "Sphere", "segments": 2}}})", "",
       at + "meshes.W.segments: 2 is below the minimum, 3"},
      {R"({"meshes": {"W": {"file": "gone.json"}}})", "", at + "meshes.W.file: mesh file \"gone.json\" not found"},
      {R"({"meshes": {"W": {"file": "w.json"}}})", R"({"positions": [[0, 0, 0]], "triangles": [0, 0, 5]})",
       "garage/w.json: triangles[2]: 5 is out of range (0 to 0)"},
      {R"({"meshes": {"W": {"file": "w.json"}}})",
       R"({"positions": [[0, 0, 0], [1, "up", 0]], "triangles": [0, 1, 1]})",
       "garage/w.json: positions[1]: expected [x, y, z], got [1,\"up\",0] (expected a number, got \"up\")"},
      {R"({"meshes": {"W": {"file": "w.json"}}})", R"({"triangles": [0, 0, 0]})",
       "garage/w.json: positions: required, but not set"},
      {R"({"meshes": {"W": {"file": "w.json"}}})", R"({"positions": [[0, 0, 0]], "triangles": [0, 0]})",
       "garage/w.json: triangles: expected three indices a triangle, got 2"},
      {R"({"meshes": {"W": {"file": "w.json"}}})",
       R"({"positions": [[0, 0, 0], [1, 0, 0]], "normals": [[0, 1, 0]], "triangles": [0, 1, 1]})",
       "garage/w.json: normals: 1 entries for 2 positions"},
      {R"({"volumeProfiles": {"P": {"effects": [{"active": false}]}}})", "",
       at + "volumeProfiles.P.effects[0].kind: required, but not set"},
      {R"({"volumeProfiles": {"P": {"effects": [{"kind": "DepthOfField", "settings": {"start": "near"}}]}}})", "",
       at + "volumeProfiles.P.effects[0].settings.start: expected a number, got \"near\""},
      {R"({"volumeProfiles": {"P": {"effects": {"kind": "DepthOfField"}}}})", "",
       at + "volumeProfiles.P.effects: expected an array, got an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assets);
    write({{"garage/pack.json", R"({"name": "garage", "assets": ["assets.json"]})"}, {"garage/assets.json", c.assets}});
    // The missing file case asks for gone.json, so it does not depend on whether an earlier round
    // left a w.json behind.
    if (!c.meshFile.empty()) write("garage/w.json", c.meshFile);
    expectOnlyError(c.expected);
  }
}

}  // namespace
}  // namespace snow
