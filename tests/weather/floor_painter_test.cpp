// The floor painter: the first three mip levels of a surface's base texture tinted.
#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/engine_fixture.h"
#include "weather/FloorPainter.h"

namespace snow::test {
namespace {

class FloorPainterTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  /// A floor whose 16x16 base has a grey ramp along x.
  MeshRenderer& floor(bool mipmaps) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) base.setPixel(x, y, Color{x / 16.0f, x / 16.0f, x / 16.0f, 1});
    base.setMipmaps(mipmaps);
    material.setTexture(material_property::kBaseMap, &base);
    SceneObject& o = scene().createObject("Floor");
    auto& r = o.addComponent<MeshRenderer>();
    r.sharedMaterial = &material;
    o.addComponent<FloorPainter>();
    return r;
  }
  static Color towards(Color c, Color to) {
    const float k = FloorPainter::kTint;
    return {c.r + (to.r - c.r) * k, c.g + (to.g - c.g) * k, c.b + (to.b - c.b) * k, 1};
  }
  static void expectNear(Color a, Color b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
  }
  Texture base{"Ground", 16, 16};
  Material material{"Floor"};
};

TEST_F(FloorPainterTest, TheFirstThreeLevelsGoRedGreenBlueAndTheRestStay) {
  MeshRenderer& r = floor(true);
  runFrames(1);
  const Texture* tinted = r.material().getTexture(material_property::kBaseMap);
  ASSERT_NE(tinted, &base);
  ASSERT_EQ(tinted->mipCount(), 5);
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  // Level texel 1 of each level (x = 1) against the untouched base's own level.
  expectNear(tinted->levelPixels(0)[1], towards(base.levelPixels(0)[1], red), "level 0");
  expectNear(tinted->levelPixels(1)[1], towards(base.levelPixels(1)[1], green), "level 1");
  expectNear(tinted->levelPixels(2)[1], towards(base.levelPixels(2)[1], blue), "level 2");
  expectNear(tinted->levelPixels(3)[1], base.levelPixels(3)[1], "level 3");
  EXPECT_NEAR(base.levelPixels(3)[1].r, 11.5f / 16, 1e-5f);  // the average of x = 8 .. 15
  EXPECT_EQ(base.getPixel(1, 0).r, 1 / 16.0f);               // the original is left as it was
}

TEST_F(FloorPainterTest, ATextureWithoutMipmapsHasOnlyItsOwnLevelTinted) {
  MeshRenderer& r = floor(false);
  runFrames(1);
  const Texture* tinted = r.material().getTexture(material_property::kBaseMap);
  EXPECT_EQ(tinted->mipCount(), 1);
  EXPECT_FALSE(tinted->hasSetLevels());
  expectNear(tinted->getPixel(4, 2), towards(base.getPixel(4, 2), Color{1, 0, 0, 1}), "level 0");
}

}  // namespace
}  // namespace snow::test
