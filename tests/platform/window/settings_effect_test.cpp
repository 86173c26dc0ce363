// The graphics settings as a player sees them: what each does to the picture, the draw list and
// the textures the GL holds, and that a change made while the game runs shows in the next frame.
// Skipped where no GL context can be had.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/asset.h"
#include "platform/device_info.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/shape_renderer.h"
#include "platform/render_settings.h"
#include "platform/window/gl_objects.h"
#include "platform/window/renderer.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

constexpr int kWidth = 160, kHeight = 90;
constexpr Color kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1};

float luminance(Color c) { return (c.r + c.g + c.b) / 3; }

class SettingsEffectTest : public test::EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    if (!r.find(std::type_index(typeid(ShapeRenderer)))) r.add<ShapeRenderer>("ShapeRenderer");
  }

  void SetUp() override {
    EngineFixture::SetUp();
    preferOffscreenVideo();
    std::string error;
    window = Window::open({.title = "settings test",
                           .width = kWidth,
                           .height = kHeight,
                           .resizable = false,
                           .vsync = false,
                           .hidden = true},
                          error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    renderer = Renderer::create(*engine, {}, error);
    ASSERT_TRUE(renderer) << error;
    // The settings alone decide the resolution here.
    renderer->options().adaptiveResolution = false;
    engine->device().screenWidth = kWidth;
    engine->device().screenHeight = kHeight;
    pipeline = &engine->assets().add<RenderPipelineAsset>("Pipeline");
    engine->render().pipeline = pipeline;
  }

  void TearDown() override {
    renderer.reset();  // its GL objects go before the context
    window.reset();
    EngineFixture::TearDown();
  }

  RgbImage render(int width = kWidth, int height = kHeight) {
    engine->device().screenWidth = width;
    engine->device().screenHeight = height;
    runFrames(1);
    EXPECT_TRUE(renderer->drawOffscreen(width, height));
    return renderer->capture();
  }

  Camera& camera(Vec3 at, Vec3 lookAt) {
    SceneObject& o = scene().createObject("Camera");
    o.transform().setPosition(at);
    o.transform().lookAt(lookAt);
    return o.addComponent<Camera>();
  }

  MeshRenderer& meshObject(Vec3 at, Mesh& mesh, Material& material) {
    SceneObject& o = scene().createObject("Thing");
    o.transform().setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = &mesh;
    r.sharedMaterial = &material;
    return r;
  }

  // The pixel of a `width` x `height` picture where a world point shows, from the top left.
  static std::pair<int, int> pixelOf(const Camera& cam, Vec3 world, int width, int height) {
    const Vec3 v = cam.worldToViewport(world);
    return {static_cast<int>(v.x * static_cast<float>(width)),
            static_cast<int>((1 - v.y) * static_cast<float>(height))};
  }

  // The spread of brightness along row `y`, between columns x0 and x1.
  static float rowContrast(const RgbImage& img, int y, int x0 = 10, int x1 = kWidth - 10) {
    float lo = 1, hi = 0;
    for (int x = x0; x < x1; ++x) {
      lo = std::min(lo, luminance(img.at(x, y)));
      hi = std::max(hi, luminance(img.at(x, y)));
    }
    return hi - lo;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  RenderPipelineAsset* pipeline = nullptr;
};

// Columns one texel wide, black and white.
std::unique_ptr<Texture> stripes(int side) {
  auto t = std::make_unique<Texture>("Stripes", side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) t->setPixel(x, y, x % 2 ? kWhite : kBlack);
  return t;
}

struct GlLevels {
  int width = 0, height = 0, levels = 0;
};

// What the GL holds for a texture: its largest level's size and how many levels it has.
GlLevels levelsOf(const GlColorTexture& t) {
  GlLevels out;
  glBindTexture(GL_TEXTURE_2D, t.id());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &out.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &out.height);
  GLint maxLevel = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  for (int level = 0; level <= std::min(maxLevel, 20); ++level) {
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    if (w == 0) break;
    ++out.levels;
  }
  return out;
}

// The texels of one level as the GL holds them, rows from the bottom.
std::vector<Color> texelsOf(const GlColorTexture& t, int level) {
  glBindTexture(GL_TEXTURE_2D, t.id());
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  std::vector<Color> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, out.data());
  return out;
}

TEST_F(SettingsEffectTest, TexturesHaveEveryMipLevelAndEachStepOfTheLimitHalvesWhatIsUploaded) {
  struct Case {
    const char* name;
    int width, height, limit;
    bool data;
    GlLevels held;
  };
  const Case cases[] = {
      {"full size", 64, 32, 0, false, {64, 32, 7}},
      {"one level dropped", 64, 32, 1, false, {32, 16, 6}},
      {"two dropped", 64, 32, 2, false, {16, 8, 5}},
      {"more dropped than it has", 64, 32, 9, false, {1, 1, 1}},
      {"odd sizes round down", 5, 3, 1, false, {2, 1, 2}},
      {"a negative limit drops none", 64, 32, -1, false, {64, 32, 7}},
      {"a height map keeps every texel, no mip levels", 64, 32, 2, true, {64, 32, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture t("T", c.width, c.height);
    t.setFloat(c.data);
    GlColorTexture gl;
    gl.update(t, c.limit);
    const GlLevels held = levelsOf(gl);
    EXPECT_EQ(held.width, c.held.width);
    EXPECT_EQ(held.height, c.held.height);
    EXPECT_EQ(held.levels, c.held.levels);
  }
}

TEST_F(SettingsEffectTest, DroppedLevelsAndMipLevelsAverageTheTexelsAndFollowWhatIsWritten) {
  auto t = stripes(32);
  GlColorTexture gl;
  gl.update(*t, 1);
  // Each pair of a black and a white column becomes one grey texel; so does the 1x1 level.
  for (const Color& c : texelsOf(gl, 0)) ASSERT_NEAR(c.r, 0.5f, 0.01f);
  EXPECT_NEAR(texelsOf(gl, 4).front().r, 0.5f, 0.01f);
  // A white square written over them: only its texels go up, and the smaller levels follow.
  t->setPixels(8, 8, 4, 4, std::vector<Color>(16, kWhite));
  EXPECT_EQ(gl.update(*t, 1), 1);
  const std::vector<Color> half = texelsOf(gl, 0);
  EXPECT_NEAR(half[5 * 16 + 5].r, 1, 0.01f);
  EXPECT_NEAR(half[5 * 16 + 6].r, 0.5f, 0.01f);
  EXPECT_GT(texelsOf(gl, 4).front().r, 0.5f);
  // Back to full size: every texel as written.
  gl.update(*t, 0);
  EXPECT_EQ(levelsOf(gl).width, 32);
  EXPECT_NEAR(texelsOf(gl, 0)[0].r, 0, 0.01f);
  EXPECT_NEAR(texelsOf(gl, 0)[1].r, 1, 0.01f);
}

// A striped floor seen from above, drawn as it is (unlit) with its texture `tiles` times across.
class StripedFloorTest : public SettingsEffectTest {
 protected:
  void build(float tiles) {
    camera({0, 5, 0}, {0, 0, 0.001f});
    texture = stripes(32);
    MeshData plane = unitPlane();
    for (MeshVertex& v : plane.vertices) v.uv = v.uv * tiles;
    floor = std::make_unique<Mesh>("Floor", plane);
    look.setTexture(material_property::kBaseMap, texture.get());
    meshObject({0, 0, 0}, *floor, look).transform().setLocalScale({12, 1, 12});
  }
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Mesh> floor;
  Material look{"Floor", std::string(shader_kind::kUnlit)};
};

TEST_F(StripedFloorTest, TheTextureLimitBlursStripesAwayAndAChangeShowsInTheNextFrame) {
  build(1);  // a texel about 6 pixels wide
  EXPECT_GT(rowContrast(render(), kHeight / 2), 0.8f) << "the stripes at full size";
  engine->render().textureLimit = 1;
  EXPECT_LT(rowContrast(render(), kHeight / 2), 0.1f) << "two columns to a texel: grey";
  engine->render().textureLimit = 0;
  EXPECT_GT(rowContrast(render(), kHeight / 2), 0.8f) << "and back";
}

TEST_F(StripedFloorTest, MipLevelsKeepStripesFinerThanAPixelFromShimmering) {
  build(32);  // about five texels to a pixel
  const RgbImage img = render();
  for (int y : {20, kHeight / 2, 70}) EXPECT_LT(rowContrast(img, y), 0.15f) << "row " << y;
  EXPECT_NEAR(luminance(img.at(kWidth / 2, kHeight / 2)), 0.5f, 0.1f);
}

TEST_F(SettingsEffectTest, TheCameraAntiAliasingBlendsTheEdgesOfWhatItSees) {
  // A red card turned 20 degrees against the sky: its edges cross the rows at a slant.
  Camera& cam = camera({0, 0, 0}, {0, 0, 1});
  Material red("Red", std::string(shader_kind::kUnlit));
  red.setColor(kRed);
  auto card = Mesh::generate("Card", SolidShape::Box, {3, 3, 0.01f});
  meshObject({0, 0, 4}, *card, red).transform().setLocalEulerAngles({0, 0, 20});
  // Pixels on a row that are neither the card's red nor the sky just beside it.
  auto blended = [](const RgbImage& img) {
    int count = 0;
    for (int y = 20; y < 70; ++y)
      for (int x = 1; x < kWidth - 1; ++x) {
        const Color c = img.at(x, y);
        const bool red = c.r > 0.97f && c.g < 0.03f && c.b < 0.03f;
        const bool sky = c.b > c.r;
        if (!red && !sky) ++count;
      }
    return count;
  };
  EXPECT_EQ(blended(render()), 0) << "stepped: every pixel is card or sky";
  cam.antiAliasing = true;
  const int full = blended(render());
  // Two edges cross each of the 50 rows looked at; four samples a pixel leave a quarter of the
  // crossings between samples.
  EXPECT_GE(full, 50) << "blended along both slanted edges";
  pipeline->renderScale = 0.5f;
  EXPECT_GE(blended(render()), 25) << "at half the render scale too";
  EXPECT_FLOAT_EQ(renderer->stats().renderScale, 0.5f);
  pipeline->renderScale = 1;
  cam.antiAliasing = false;
  EXPECT_EQ(blended(render()), 0) << "switched off while running";
  // With the depth of field on as well, the smoothed world is what it blurs.
  auto& profile = engine->assets().add<VolumeProfile>("Profile");
  profile.effects = {{"DepthOfField", true, {{"start", 50}, {"end", 100}}, "Gaussian"}};
  scene().createObject("Volume").addComponent<PostProcessVolume>().profile = &profile;
  cam.antiAliasing = true;
  const RgbImage focused = render();
  EXPECT_TRUE(renderer->stats().depthOfField);
  EXPECT_GE(blended(focused), 50);
  const Color centre = focused.at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(centre.r > 0.97f && centre.g < 0.03f) << "the card itself stays sharp and red";
}

TEST_F(SettingsEffectTest, ShadowsReachTheShadowDistanceAndNoFurtherAndFollowAChange) {
  constexpr int kW = 480, kH = 270;
  const Vec3 eye{0, 15, -5};
  Camera& cam = camera(eye, {0, 0, 35});
  Material white("Ground");
  white.setColor(kWhite);
  auto ground = Mesh::generate("Ground", SolidShape::Box, {200, 0.1f, 400});
  meshObject({0, -0.05f, 150}, *ground, white);
  // Slabs 8 m up; the clear day's sun (the scene has none of its own) throws their shadows
  // onto the ground clear of them, away from the camera and to the right.
  const Vec3 sun = Vec3{0.35f, -0.80f, 0.45f}.normalized();
  auto slab = Mesh::generate("Slab", SolidShape::Box, {4, 0.2f, 4});
  std::vector<Vec3> shadows;
  for (float z : {5.0f, 22.0f, 42.0f, 70.0f}) {
    const Vec3 at{-8, 8, z};
    meshObject(at, *slab, white);
    shadows.push_back(at + sun * (at.y / -sun.y));
  }
  // How much darker the ground is at each shadow's place than 7 m to its side.
  auto darkening = [&](const RgbImage& img) {
    std::vector<float> out;
    for (Vec3 s : shadows) {
      const auto [x, y] = pixelOf(cam, s, kW, kH);
      const auto [bx, by] = pixelOf(cam, s + Vec3{7, 0, 0}, kW, kH);
      out.push_back(luminance(img.at(bx, by)) - luminance(img.at(x, y)));
    }
    return out;
  };
  // The shadows lie about 21, 35, 54 and 81 m from the camera.
  for (float distance : {40.0f, 100.0f, 25.0f, 60.0f, 0.0f}) {
    SCOPED_TRACE(distance);
    pipeline->shadowDistance = distance;
    const std::vector<float> d = darkening(render(kW, kH));
    for (std::size_t i = 0; i < shadows.size(); ++i) {
      const float far = (shadows[i] - eye).length();
      if (far < distance) {
        EXPECT_GT(d[i], 0.1f) << "a shadow " << far << " m away";
      } else {
        EXPECT_LT(std::fabs(d[i]), 0.02f) << "no shadow " << far << " m away";
      }
    }
  }
}

TEST_F(SettingsEffectTest, ARenderScaleChangedWhileRunningDrawsTheNextFrameAtIt) {
  camera({0, 0, 0}, {0, 0, 1});
  Material red("Red", std::string(shader_kind::kUnlit));
  red.setColor(kRed);
  auto card = Mesh::generate("Card", SolidShape::Box, {2, 2, 0.01f});
  meshObject({0, 0, 4}, *card, red).transform().setLocalEulerAngles({0, 0, 20});
  // Where the card's left edge starts on each row: at half scale always on a pixel pair's
  // first column, the world's pixels being two screen pixels wide.
  auto oddEdges = [](const RgbImage& img) {
    int odd = 0;
    for (int y = 20; y < 70; ++y)
      for (int x = 1; x < kWidth; ++x)
        if (img.at(x, y).g < 0.5f && img.at(x - 1, y).g >= 0.5f) {
          odd += x % 2;
          break;
        }
    return odd;
  };
  EXPECT_GT(oddEdges(render()), 10);
  pipeline->renderScale = 0.5f;
  EXPECT_EQ(oddEdges(render()), 0);
  pipeline->renderScale = 1;
  EXPECT_GT(oddEdges(render()), 10);
}

TEST_F(SettingsEffectTest, TheLevelOfDetailBiasChangesTheTrianglesDrawnWhileRunning) {
  camera({0, 0, 0}, {0, 0, 1});
  Material green("Crown");
  auto crown = Mesh::generate("Crown", SolidShape::Sphere, Vec3::one() * 6, 20);
  meshObject({0, 0, 45}, *crown, green);
  render();
  const std::size_t full = renderer->stats().triangles;
  EXPECT_EQ(renderer->lastList().draws.at(0).detailLevel, 1);
  engine->render().lodBias = 0.4f;
  render();
  EXPECT_EQ(renderer->lastList().draws.at(0).detailLevel, 2);
  EXPECT_LT(renderer->stats().triangles * 3, full * 2);
  engine->render().lodBias = 3;
  render();
  EXPECT_EQ(renderer->stats().triangles, crown->triangleCount());
}

}  // namespace
}  // namespace snow
