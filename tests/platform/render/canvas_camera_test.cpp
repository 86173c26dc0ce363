// The canvas camera: flat sprites drawn into a texture, only what changed since its last picture.
#include <gtest/gtest.h>

#include <random>

#include "platform/render/canvas_camera.h"
#include "platform/scene_object.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

constexpr int kCanvasLayer = 13;

// Drives one canvas camera against a textured base quad. SetUp draws nothing itself: sprites and
// edits reach `target` on the next runFrames, and whole() then gives a full redraw to compare
// with.
class CanvasCameraTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SceneObject& cam = scene().createObject("CanvasCam");
    // The canvas centre. sprite() and the random moves below add the same 3 and -50, so all three
    // must change together.
    cam.transform().setPosition({3, -50, -1});
    camera = &cam.addComponent<CanvasCamera>();
    camera->targetTexture = &target;
    camera->cullingMask = 1 << kCanvasLayer;
    // Red rises with x and blue with y while green stays 0.1, so a green reading tells a sprite
    // from the base at any spot.
    for (int y = 0; y < base.height(); ++y)
      for (int x = 0; x < base.width(); ++x)
        base.setPixel(x, y, Color{static_cast<float>(x) / 32, 0.1f, static_cast<float>(y) / 32, 1});
    baseMaterial.setTexture(material_property::kBaseMap, &base);
    CanvasSprite& quad = sprite("Base", {0, 0}, {1, 1});
    quad.blend = CanvasSprite::Blend::Replace;
    quad.order = -1;
    quad.material = &baseMaterial;
    // Overrides the grey that sprite() sets, so the base texture shows with its own values.
    quad.color = {1, 1, 1, 1};
  }
  /// A sprite at canvas point `at` (from the canvas centre).
  CanvasSprite& sprite(const char* name, Vec2 at, Vec2 size, float depth = 0.8f) {
    SceneObject& o = scene().createObject(name);
    o.layer = kCanvasLayer;
    o.transform().setPosition({3 + at.x, -50 + at.y, 0});
    auto& s = o.addComponent<CanvasSprite>();
    s.size = size;
    s.color = {depth, depth, depth, 1};
    s.shape = CanvasSprite::Shape::Round;
    return s;
  }
  /// The picture drawn afresh.
  std::vector<Color> whole() {
    Texture fresh("Fresh", target.width(), target.height());
    camera->renderWhole(fresh);
    return fresh.pixels();
  }
  // Truncates to a pixel: u = 0.2 on the 32-wide base reads column 6. Both u and v must stay below
  // 1, or the index runs past the edge.
  static Color at(const Texture& t, float u, float v) {
    return t.getPixel(static_cast<int>(u * static_cast<float>(t.width())),
                      static_cast<int>(v * static_cast<float>(t.height())));
  }

  Texture target{"Canvas", 96, 96};
  Texture base{"Base", 32, 32};
  Material baseMaterial{"CanvasBase", "Unlit"};
  CanvasCamera* camera = nullptr;
};

TEST_F(CanvasCameraTest, WhatItDrawsStepByStepIsWhatItWouldDrawAfresh) {
  // A fixed seed, so a failing step can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-0.55f, 0.55f), size(0.02f, 0.2f), depth(0.1f, 1);
  std::vector<CanvasSprite*> sprites;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE(step);
    // Each round of eight adds five sprites, moves one, hides one and edits a base pixel; 40 steps
    // make five rounds.
    const int what = step % 8;
    if (what == 5 && !sprites.empty()) {
      sprites[random() % sprites.size()]->transform().setLocalPosition({3 + place(random), -50 + place(random), 0});
    } else if (what == 6 && !sprites.empty()) {
      auto pick = sprites.begin() + static_cast<long>(random() % sprites.size());
      (*pick)->sceneObject().setActive(false);
      // Forgotten here so later steps pick only among active sprites.
      sprites.erase(pick);
    } else if (what == 7) {
      // No sprite changes here, only the texture's contents, and the picture must still follow.
      base.setPixel(static_cast<int>(random() % 32), static_cast<int>(random() % 32), Color{1, 1, 1, 1});
    } else {
      CanvasSprite& s = sprite("Brush", {place(random), place(random)}, {size(random), size(random)}, depth(random));
      s.transform().setLocalEulerAngles({0, 0, place(random) * 300});
      if (what == 3) s.shape = CanvasSprite::Shape::Rect;
      if (what == 4) {  // a patch of base laid under what is drawn
        s.blend = CanvasSprite::Blend::Replace;
        s.order = -1;
      }
      sprites.push_back(&s);
    }
    runFrames(1);
    // Exact equality, with no tolerance; stops at the first step that differs.
    ASSERT_TRUE(target.pixels() == whole());
  }
}

TEST_F(CanvasCameraTest, ANewSpriteRewritesOnlyItsPatchAndAnIdleFrameNothing) {
  // The first picture is drawn before the version is taken, so it doesn't count as a change.
  runFrames(1);
  const auto idle = target.version();
  runFrames(2);
  EXPECT_EQ(target.version(), idle);
  sprite("Brush", {0.1f, 0.1f}, {0.05f, 0.05f});
  runFrames(1);
  auto changes = target.changesSince(idle);
  EXPECT_FALSE(changes.whole);
  ASSERT_EQ(changes.rects.size(), 1u);
  // The sprite spans 0.05 * 96, about 5 pixels a side; under 100 pixels leaves room for a margin,
  // against 9216 for the whole canvas.
  EXPECT_LT(changes.rects[0].width * changes.rects[0].height, 10 * 10);
}

TEST_F(CanvasCameraTest, SpritesPressDeeperNeverLiftAndOnlyItsLayersAndLiveOnesShow) {
  CanvasSprite& deep = sprite("Deep", {0, 0}, {0.2f, 0.2f}, 0.9f);
  sprite("Shallow", {0, 0}, {0.2f, 0.2f}, 0.3f).order = 5;
  CanvasSprite& elsewhere = sprite("OtherLayer", {-0.3f, 0}, {0.1f, 0.1f});
  elsewhere.sceneObject().layer = 2;
  CanvasSprite& off = sprite("Off", {0.3f, 0}, {0.1f, 0.1f});
  off.setEnabled(false);
  // A long rectangle turned a quarter: it reaches along v, not u.
  CanvasSprite& bar = sprite("Bar", {0, -0.3f}, {0.2f, 0.04f});
  bar.shape = CanvasSprite::Shape::Rect;
  bar.transform().setLocalEulerAngles({0, 0, 90});
  runFrames(1);
  // Shallow covers this spot too, with order 5, yet Deep's 0.9 stays.
  EXPECT_NEAR(at(target, 0.5f, 0.5f).r, 0.9f, 0.02f);
  EXPECT_NEAR(at(target, 0.2f, 0.5f).r, at(base, 0.2f, 0.5f).r, 0.05f);
  EXPECT_NEAR(at(target, 0.8f, 0.5f).r, at(base, 0.8f, 0.5f).r, 0.05f);
  // Turned, the bar covers v from 0.1 to 0.3 and u from 0.48 to 0.52, so this point is inside.
  EXPECT_NEAR(at(target, 0.5f, 0.28f).g, 0.8f, 1e-5f);
  // Inside the bar only if it were not turned; the base's green shows.
  EXPECT_NEAR(at(target, 0.58f, 0.2f).g, 0.1f, 1e-5f);
  deep.sceneObject().setActive(false);
  runFrames(1);
  // Green, because the base's red here is 0.5 and would hide Shallow's 0.3.
  EXPECT_NEAR(at(target, 0.5f, 0.5f).g, 0.3f, 0.02f);
}

}  // namespace
}  // namespace snow::test
