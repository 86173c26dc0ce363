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
#include "platform/window/renderer.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"
#include "weather/SnowHeightMap.h"

namespace snow::test {
namespace {

constexpr int kWidth = 160, kHeight = 90;

float brightness(Color c) { return (c.r + c.g + c.b) / 3; }

class SnowWindowTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void SetUp() override {
    EngineFixture::SetUp();
    preferOffscreenVideo();
    std::string error;
    window = Window::open(
        {.title = "snow", .width = kWidth, .height = kHeight, .resizable = false, .vsync = false, .hidden = true},
        error);
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    renderer = Renderer::create(*engine, {}, error);
    ASSERT_TRUE(renderer) << error;
    engine->device().screenWidth = kWidth;
    engine->device().screenHeight = kHeight;
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
    EngineFixture::TearDown();
  }
  RgbImage render() {
    runFrames(1);
    EXPECT_TRUE(renderer->drawOffscreen(kWidth, kHeight));
    return renderer->capture();
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(SnowWindowTest, APressedTrackIsADarkerTrenchSeenFromBehindAndAbove) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().setPosition({0, 3, -6});
  cam.transform().setLocalEulerAngles({25, 0, 0});  // where a chase camera looks from
  Mesh patch("SnowPatch", unitPlane(64));
  RenderTexture height("Height", track::kHeightMapSize, track::kHeightMapSize);
  Material snowy("SnowSurface", "Snow");
  snowy.setTexture(material_property::kHeightMap, &height);
  snowy.setTexture(material_property::kOcclusionMap, &height);
  snowy.setFloat("_SurfaceSize", 20);
  SceneObject& field = scene().createObject("Field");
  field.transform().setLocalScale({20, 1, 20});
  auto& look = field.addComponent<MeshRenderer>();
  look.mesh = &patch;
  look.sharedMaterial = &snowy;
  const RgbImage before = render();
  // A wheel's track straight ahead, as the painters leave it: stamp after stamp along its way.
  std::vector<TrackBrush> track;
  for (float v = 0.3f; v < 1; v += 0.004f) track.push_back({{0.5f, v}, 1.625f, 1});
  track::stamp(height, track);
  const RgbImage after = render();
  const int row = kHeight / 2 + 10;
  float centreDrop = 0, edgeChange = 0;
  for (int x = kWidth / 2 - 3; x <= kWidth / 2 + 3; ++x)
    centreDrop = std::max(centreDrop, brightness(before.at(x, row)) - brightness(after.at(x, row)));
  for (int x : {8, kWidth - 8})
    edgeChange = std::max(edgeChange, std::fabs(brightness(before.at(x, row)) - brightness(after.at(x, row))));
  EXPECT_GT(brightness(before.at(kWidth / 2, row)), 0.6f) << "fresh snow is bright";
  EXPECT_GT(centreDrop, 0.12f) << "the trench darkens the middle";
  EXPECT_LT(edgeChange, 0.02f) << "and leaves the snow beside it as it was";
}

}  // namespace
}  // namespace snow::test
