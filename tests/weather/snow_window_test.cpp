// The snow kind seen through the window: a pressed track shows as a trench from a chase camera.
// Skipped where no GL context can be had.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/game.h"
#include "platform/device_info.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/window/renderer.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"
#include "weather/DynamicDirt.h"
#include "weather/SnowHeightMap.h"

namespace snow::test {
namespace {

// Checks on real pixels that height and dirt textures reach the picture. The fixture opens a
// hidden window and a renderer on the engine, and its render() runs one frame, draws off screen
// and returns the image. One test draws the same snow before and after a track is pressed and
// compares brightness in the middle and at the sides. The other shows a dirt mask across the whole
// screen and looks at single texels. Both rely on the picture being exactly this size when they
// choose pixels.
constexpr int kWidth = 160, kHeight = 90;

// Plain mean of the channels, without weights for the eye: (0.9, 0.6, 0.3) gives 0.6. That is
// enough for comparing near-grey snow with itself.
float brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// Holds a window and renderer for one test. Both may be null after SetUp(), since a skipped test
// leaves early, and TearDown() runs even then.
class SnowWindowTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void SetUp() override {
    // Comes first because the renderer is created on the engine that the base fixture sets up.
    EngineFixture::SetUp();
    // Has to precede opening the window, which is when the choice of video driver takes effect.
    preferOffscreenVideo();
    std::string error;
    window = Window::open(
        {.title = "snow", .width = kWidth, .height = kHeight, .resizable = false, .vsync = false, .hidden = true},
        error);
    // No context means a skip, but once there is a window, a renderer that cannot be created is a
    // failure.
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    renderer = Renderer::create(*engine, {}, error);
    ASSERT_TRUE(renderer) << error;
    // The engine's idea of the screen must match the picture, or interface elements stretched over
    // the screen would not line up with the pixels read back.
    engine->device().screenWidth = kWidth;
    engine->device().screenHeight = kHeight;
  }
  // Released in the reverse of creation: the renderer while the window's context still exists, and
  // both before the engine goes. Resetting a null pointer does nothing, so this holds for skipped
  // tests too.
  void TearDown() override {
    renderer.reset();
    window.reset();
    EngineFixture::TearDown();
  }
  // The frame runs first so that components have updated their textures before the draw. The check
  // inside cannot be a fatal one, as those work only in functions that return nothing.
  RgbImage render() {
    runFrames(1);
    EXPECT_TRUE(renderer->drawOffscreen(kWidth, kHeight));
    return renderer->capture();
  }
  // Declared before the renderer, so that default destruction also takes the renderer first.
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(SnowWindowTest, APressedTrackIsADarkerTrenchSeenFromBehindAndAbove) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().setPosition({0, 3, -6});
  // From 3 m up, 25 degrees down meets the ground about 6.4 m ahead, at z = 0.4, close to the
  // middle of the field.
  cam.transform().setLocalEulerAngles({25, 0, 0});  // where a chase camera looks from
  Mesh patch("SnowPatch", unitPlane(64));
  // Mesh, map and material are locals handed over by address, so they have to outlive both
  // render() calls.
  RenderTexture height("Height", track::kHeightMapSize, track::kHeightMapSize);
  Material snowy("SnowSurface", "Snow");
  snowy.setTexture(material_property::kHeightMap, &height);
  snowy.setTexture(material_property::kOcclusionMap, &height);
  // Kept equal to the field's scale of 20, which makes the unit plane 20 m wide.
  snowy.setFloat("_SurfaceSize", 20);
  SceneObject& field = scene().createObject("Field");
  field.transform().setLocalScale({20, 1, 20});
  auto& look = field.addComponent<MeshRenderer>();
  look.mesh = &patch;
  look.sharedMaterial = &snowy;
  // Taken while the map is still flat, from the same camera, so any later difference comes from
  // the stamps.
  const RgbImage before = render();
  // A wheel's track straight ahead, as the painters leave it: stamp after stamp along its way.
  std::vector<TrackBrush> track;
  // About 175 stamps at full strength along u = 0.5, the line straight ahead of the camera. A step
  // of 0.004 on 20 m is 8 cm.
  for (float v = 0.3f; v < 1; v += 0.004f) track.push_back({{0.5f, v}, 1.625f, 1});
  track::stamp(height, track);
  const RgbImage after = render();
  // Row 55 counted from the top, a little under the middle, so it shows ground slightly nearer
  // than the point the camera aims at.
  const int row = kHeight / 2 + 10;
  float centreDrop = 0, edgeChange = 0;
  // Takes the largest drop over columns 77 to 83, so the trench need not fall on one exact pixel.
  // The difference is signed, and a pixel that got brighter adds nothing.
  for (int x = kWidth / 2 - 3; x <= kWidth / 2 + 3; ++x)
    centreDrop = std::max(centreDrop, brightness(before.at(x, row)) - brightness(after.at(x, row)));
  // Near the sides a change either way is unwanted, hence the absolute value.
  for (int x : {8, kWidth - 8})
    edgeChange = std::max(edgeChange, std::fabs(brightness(before.at(x, row)) - brightness(after.at(x, row))));
  EXPECT_GT(brightness(before.at(kWidth / 2, row)), 0.6f) << "fresh snow is bright";
  EXPECT_GT(centreDrop, 0.12f) << "the trench darkens the middle";
  EXPECT_LT(edgeChange, 0.02f) << "and leaves the snow beside it as it was";
}

TEST_F(SnowWindowTest, DynamicDirtsMaskShowsOnItsRawImageWithTheWheelsTexelBlack) {
  scene().createObject("Camera").addComponent<Camera>();
  // A white 8 x 8 height map, one texel a metre from the world's origin, shown over the whole
  // screen: each texel 20 x 11.25 pixels.
  Texture white("Height", 8, 8, {1, 1, 1, 1});
  Material ground("Ground", "Lit");
  // The dirt component takes its starting picture from this slot of the renderer it is given. That
  // renderer has no mesh here, so what the screen shows comes from the image on the canvas.
  ground.setTexture(material_property::kHeightMap, &white);
  SceneObject& surface = scene().createObject("Surface");
  auto& look = surface.addComponent<MeshRenderer>();
  look.sharedMaterial = &ground;
  SceneObject& canvas = scene().createObject("Canvas", nullptr, true);
  canvas.addComponent<Canvas>();
  SceneObject& shown = scene().createObject("Mask", &canvas, true);
  // Anchors at opposite corners with no extra size make the image cover its parent exactly, on
  // which the pixel sums below depend.
  shown.rectTransform()->setAnchors({0, 0}, {1, 1});
  shown.rectTransform()->setSizeDelta({0, 0});
  auto& raw = shown.addComponent<RawImage>();
  raw.color = {1, 1, 1, 1};
  SceneObject& wheel = scene().createObject("Wheel");
  // The middle of texel (2, 3) at one texel a metre. The mark 0.1 m further on, at z = 3.6, stays
  // in the same row.
  wheel.transform().setPosition({2.5f, 0.4f, 3.5f});
  auto& dirt = scene().createObject("Dirt").addComponent<DynamicDirt>();
  dirt._renderer = &look;
  dirt.raw = &raw;
  dirt.Wheels.emplace_back(&wheel.transform());
  const RgbImage picture = render();
  // The image must hold the mask itself, not another texture that looks like it.
  ASSERT_EQ(raw.texture.get(), dirt.DirtyMask.get());
  // Texel (2, 3) from the bottom left, and one beside it that no wheel touched.
  auto texel = [&](int x, int y) {
    // Finds a pixel well inside the texel and flips the row, since images count from the top and
    // the mask from the bottom. For (2, 3) that is x = 40 + 10 = 50 and y = 89 - (33 + 5) = 51.
    return brightness(picture.at(x * kWidth / 8 + kWidth / 16, kHeight - 1 - (y * kHeight / 8 + kHeight / 16)));
  };
  EXPECT_LT(texel(2, 3), 0.1f) << "the wheel's texel is black on screen";
  // Same row, other column: it fails if the mask turns black as a whole, which the check above
  // would let through.
  EXPECT_GT(texel(5, 3), 0.9f) << "untouched texels show the map's white";
}

}  // namespace
}  // namespace snow::test
