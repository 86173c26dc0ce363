// Renders small scenes offscreen and looks at the pixels. Skipped where no GL context can be
// had (SDL's offscreen driver with Mesa normally gives one even without a display).
#include "platform/window/renderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

#include "platform/asset.h"
#include "platform/device_info.h"
#include "platform/input.h"
#include "platform/physics/collider.h"
#include "platform/platform_components.h"
#include "platform/render/camera.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_world.h"
#include "platform/render/shader_kind.h"
#include "platform/render/shape_renderer.h"
#include "platform/render_settings.h"
#include "platform/ui/graphics.h"
#include "platform/window/pass_timer.h"
#include "platform/window/render_scale_control.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

// Draws small scenes into an offscreen picture of 160 by 90 pixels and checks colours at chosen
// points. The fixture opens a hidden window for the GL context, ties a renderer to the engine and
// tells the engine the picture's size; helpers then build canvases, images and labels in the
// scene. render() advances one frame, draws it and returns the pixels. Tests that run through a
// table start a fresh engine and renderer for each row but keep the window, so references from an
// earlier row are dead after restart().
constexpr int kWidth = 160, kHeight = 90;
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// Compares channel by channel and leaves alpha out. The default tolerance of 0.03 is about 7 of
// 255 steps, room for rounding but not for a visible difference.
bool near(Color a, Color b, float tolerance = 0.03f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

std::string text(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A kind of component the platform knows nothing of, drawing through a shader kind its folder
// registers: 8-pixel columns of its "_Stripe" colour and black, unlit.
class StripedPanel : public Component, public MeshInstanceSource {
 public:
  StripedPanel() : panel_(Mesh::generate("Panel", SolidShape::Box)), paint_("Stripes", "Stripes") {}
  Material& paint() { return paint_; }
  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addMeshInstance(*this, transform()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  void describeInstance(MeshInstanceDesc& desc) override {
    desc.mesh = panel_.get();
    desc.material = &paint_;
    desc.castShadows = false;
  }

 private:
  std::unique_ptr<Mesh> panel_;
  Material paint_;
  RenderHandle drawn_ = 0;
};

ShaderKind stripesKind() {
  ShaderKind k;
  k.name = "Stripes";
  k.vertex = R"(layout(location = 0) in vec3 position;
uniform mat4 viewProj;
void main() { gl_Position = viewProj * MODEL * vec4(position, 1.0); }
)";
  k.fragment = R"(out vec4 outColor;
uniform vec4 stripe;
void main() {
  bool on = mod(floor(gl_FragCoord.x / 8.0), 2.0) < 0.5;
  outColor = vec4(grade(on ? stripe.rgb : vec3(0.0)), 1.0);
}
)";
  k.properties = {{"_Stripe", "stripe", ShaderProperty::Kind::Color, {1, 0, 0, 1}, 0, {}}};
  return k;
}

class RendererTest : public test::EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    if (!r.find(std::type_index(typeid(ShapeRenderer)))) r.add<ShapeRenderer>("ShapeRenderer");
    r.add<StripedPanel>("StripedPanel");
    r.shaderKinds().add(stripesKind());
  }

  void SetUp() override {
    EngineFixture::SetUp();
    // The choice of video driver has to be made before the window is opened.
    preferOffscreenVideo();
    std::string error;
    window = Window::open({.title = "renderer test",
                           .width = kWidth,
                           .height = kHeight,
                           .resizable = false,
                           .vsync = false,
                           .hidden = true},
                          error);
    // Skipping here leaves out the test body, but TearDown() still runs, with both pointers empty.
    if (!window) GTEST_SKIP() << "no GL context here: " << error;
    attachRenderer();
  }

  // The renderer is bound to the current engine, so this has to be repeated after each engine
  // restart. The screen size goes to the engine's device because canvases are laid out from it.
  void attachRenderer() {
    std::string error;
    renderer = Renderer::create(*engine, {}, error);
    ASSERT_TRUE(renderer) << error;
    engine->device().screenWidth = kWidth;
    engine->device().screenHeight = kHeight;
  }

  /// A fresh engine and scene for the next case of a table.
  void restart() {
    // Goes first because it was created on the engine that restartEngine() replaces.
    renderer.reset();
    restartEngine();
    attachRenderer();
  }

  void TearDown() override {
    renderer.reset();  // its GL objects go before the context
    window.reset();
    EngineFixture::TearDown();
  }

  /// A frame (so canvases lay themselves out), then a picture of it.
  RgbImage render() {
    runFrames(1);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a picture.
    EXPECT_TRUE(renderer->drawOffscreen(kWidth, kHeight));
    return renderer->capture();
  }

  // The table cases below build their scenes through these.
 public:
  // Public because the table's functions reach the helpers through a RendererTest&; C++ lets a
  // derived test use protected members only through its own type.
  AssetLibrary& assets() { return engine->assets(); }

  // With the default reference resolution one canvas unit is one pixel in these tests.
  SceneObject& canvas(int sortingOrder = 0, Vec2 referenceResolution = {}) {
    SceneObject& o = scene().createObject("Canvas", nullptr, true);
    auto& c = o.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    c.referenceResolution = referenceResolution;
    return o;
  }

  /// An image of `size` pixels whose centre is `offset` from the canvas's centre.
  Image& image(SceneObject& parent, Vec2 offset, Vec2 size, Color color) {
    SceneObject& o = scene().createObject("Image", &parent, true);
    RectTransform& rt = *o.rectTransform();
    rt.setSizeDelta(size);
    // Measured from the parent's centre with y upwards, while pixel rows count downwards: an
    // offset of +40 moves the image up to around row 5.
    rt.setAnchoredPosition(offset);
    auto& img = o.addComponent<Image>();
    img.color = color;
    return img;
  }

  Text& label(SceneObject& parent, Vec2 size, const std::string& words, Text::Align align) {
    SceneObject& o = scene().createObject("Label", &parent, true);
    o.rectTransform()->setSizeDelta(size);
    auto& t = o.addComponent<Text>();
    t.text = words;
    t.fontSize = 20;
    t.alignment = align;
    // White, so that on a black backdrop the red channel alone tells how much of a pixel is glyph.
    t.color = {1, 1, 1, 1};
    return t;
  }

 protected:
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Mesh> shapes = Mesh::generate("Box", SolidShape::Box);
};

// Pixels are counted from the top left; the canvas from the bottom left. The centre is (80, 45).
struct Probe {
  int x, y;
  std::optional<Color> expected;  ///< none: the sky behind the user interface
};

// One scene and the points to look at. The probes sit a few pixels to either side of an expected
// edge, so a slip of a few pixels is caught but edge smoothing is not.
struct UiCase {
  const char* name;
  std::function<void(RendererTest&)> build;
  std::vector<Probe> probes;
};

TEST_F(RendererTest, UserInterfaceShowsWhereAndInWhatOrderItIsLaidOut) {
  const UiCase cases[] = {
      {"an image covers its rectangle only",
       [](RendererTest& t) {
         t.image(t.canvas(), {}, {40, 40}, kRed);
       },
       {{80, 45, kRed}, {62, 28, kRed}, {98, 62, kRed}, {55, 45, {}}, {80, 20, {}}}},
      {"a horizontal fill from the left shows its left part",
       [](RendererTest& t) {
         Image& bar = t.image(t.canvas(), {}, {120, 20}, kRed);
         bar.imageType = Image::Type::Filled;
         bar.setFillAmount(0.5f);
       },
       {{25, 45, kRed}, {78, 45, kRed}, {83, 45, {}}, {135, 45, {}}}},
      {"a horizontal fill from the right shows its right part",
       [](RendererTest& t) {
         Image& bar = t.image(t.canvas(), {}, {120, 20}, kRed);
         bar.imageType = Image::Type::Filled;
         bar.fillOrigin = 1;
         bar.setFillAmount(0.25f);
       },
       {{60, 45, {}}, {105, 45, {}}, {113, 45, kRed}, {138, 45, kRed}}},
      {"a vertical fill grows from the bottom",
       [](RendererTest& t) {
         Image& bar = t.image(t.canvas(), {}, {20, 80}, kRed);
         bar.imageType = Image::Type::Filled;
         bar.fillMethod = Image::FillMethod::Vertical;
         bar.setFillAmount(0.25f);
       },
       {{80, 82, kRed}, {80, 68, kRed}, {80, 62, {}}, {80, 10, {}}}},
      {"a radial fill is a pie sweeping clockwise from the bottom",
       [](RendererTest& t) {
         Image& dial = t.image(t.canvas(), {}, {60, 60}, kRed);
         dial.imageType = Image::Type::Filled;
         dial.fillMethod = Image::FillMethod::Radial360;
         dial.setFillAmount(0.25f);
       },
       {{65, 60, kRed}, {95, 60, {}}, {65, 30, {}}, {95, 30, {}}}},
      {"an empty fill shows nothing",
       [](RendererTest& t) {
         Image& bar = t.image(t.canvas(), {}, {120, 20}, kRed);
         bar.imageType = Image::Type::Filled;
         bar.setFillAmount(0);
       },
       {{25, 45, {}}, {80, 45, {}}}},
      {"a later sibling covers an earlier one",
       [](RendererTest& t) {
         SceneObject& c = t.canvas();
         t.image(c, {}, {40, 40}, kRed);
         t.image(c, {10, 0}, {40, 40}, kBlue);
       },
       {{65, 45, kRed}, {80, 45, kBlue}, {105, 45, kBlue}}},
      {"a canvas of higher sorting order covers one made after it",
       [](RendererTest& t) {
         t.image(t.canvas(5), {}, {40, 40}, kGreen);
         t.image(t.canvas(0), {}, {60, 20}, kRed);
       },
       {{80, 45, kGreen}, {55, 45, kRed}}},
      {"an image turns with its transform",
       [](RendererTest& t) {
         Image& bar = t.image(t.canvas(), {}, {80, 10}, kRed);
         bar.transform().setLocalEulerAngles({0, 0, 90});
       },
       {{80, 15, kRed}, {80, 75, kRed}, {50, 45, {}}, {110, 45, {}}}},
      {"a canvas with a reference resolution scales to the screen",
       [](RendererTest& t) {
         t.image(t.canvas(0, {80, 45}), {10, 0}, {20, 20}, kRed);
       },
       {{84, 45, kRed}, {118, 26, kRed}, {76, 45, {}}, {124, 45, {}}}},
      {"a sprite tints its image",
       [](RendererTest& t) {
         auto& sprite = t.assets().add<Sprite>("tint");
         sprite.tint = {0, 1, 1, 1};
         t.image(t.canvas(), {}, {40, 40}, {1, 0, 1, 1}).sprite = &sprite;
       },
       {{80, 45, kBlue}}},
      {"rounded corners leave the corners clear and the sides whole",
       [](RendererTest& t) {
         t.image(t.canvas(), {}, {40, 40}, kRed).cornerRadius = 10;
       },
       {{61, 26, {}}, {98, 63, {}}, {80, 26, kRed}, {61, 45, kRed}, {80, 45, kRed}}},
      {"a clear sprite shows only its shapes: a disc, then a triangle over it",
       [](RendererTest& t) {
         auto& sprite = t.assets().add<Sprite>("icon");
         sprite.tint = {1, 1, 1, 0};
         sprite.size = {40, 40};
         sprite.rects.push_back({{-10, -10}, {10, 10}, kBlue, 10});
         sprite.polygons.push_back({{{-10, 12}, {10, 12}, {0, 20}}, kGreen});
         t.image(t.canvas(), {}, {40, 40}, {1, 1, 1, 1}).sprite = &sprite;
       },
       {{80, 45, kBlue}, {62, 27, {}}, {72, 37, {}}, {80, 31, kGreen}, {70, 31, {}}}},
      {"a half transparent image blends over what is behind",
       [](RendererTest& t) {
         SceneObject& c = t.canvas();
         t.image(c, {}, {40, 40}, kBlue);
         t.image(c, {}, {40, 40}, {1, 0, 0, 0.5f});
       },
       {{80, 45, Color{0.5f, 0, 0.5f, 1}}}},
  };
  for (const UiCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    RendererTest& self = *this;
    c.build(self);
    RgbImage sky;
    {
      // The sky at each probe, from the same scene with its canvases switched off.
      runFrames(1);
      std::vector<SceneObject*> roots = scene().roots();
      for (SceneObject* r : roots) r->setActive(false);
      sky = render();
      for (SceneObject* r : roots) r->setActive(true);
    }
    RgbImage img = render();
    for (const Probe& p : c.probes) {
      Color want = p.expected ? *p.expected : sky.at(p.x, p.y);
      EXPECT_TRUE(near(img.at(p.x, p.y), want))
          << "at (" << p.x << ", " << p.y << "): " << text(img.at(p.x, p.y)) << ", expected " << text(want);
    }
  }
}

TEST_F(RendererTest, LabelsDrawGlyphsInsideTheirRectangleAligned) {
  struct Case {
    Text::Align align;
    float minMeanX, maxMeanX;  // where the glyphs' ink lies, pixels
  };
  const Case cases[] = {{Text::Align::Left, 5, 50}, {Text::Align::Center, 70, 90}, {Text::Align::Right, 110, 155}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    restart();
    SceneObject& root = canvas();
    // A black backdrop over the whole screen keeps the bright sky from being counted as ink.
    image(root, {}, {kWidth, kHeight}, {0, 0, 0, 1});
    label(root, {150, 40}, "HIH", c.align);
    RgbImage img = render();
    // Whether there is a font is known only once a label has been drawn, so this comes after
    // render().
    if (engine->log().contains("labels are not drawn")) GTEST_SKIP() << "the font is not installed";
    int ink = 0, inkOutside = 0;
    double sumX = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (img.at(x, y).r < 0.5f) continue;
        // The label's 150 by 40 rectangle about the centre: columns 5 to 155, rows 25 to 65.
        bool inside = x >= 5 && x < 155 && y >= 25 && y < 65;
        (inside ? ink : inkOutside)++;
        sumX += x;
      }
    EXPECT_GT(ink, 60) << "hardly any glyph pixels";
    EXPECT_EQ(inkOutside, 0);
    // Without ink the mean is set to 0, which avoids dividing by zero and still fails the range
    // check below.
    double meanX = ink ? sumX / ink : 0;
    EXPECT_GE(meanX, c.minMeanX);
    EXPECT_LE(meanX, c.maxMeanX);
  }
}

TEST_F(RendererTest, RichTextColoursAndBoldensItsStretchesAndShowsWhatIsNoTag) {
  // Ink of a label on black: pixels bright enough, and how many of them are red.
  struct Ink {
    int all = 0, red = 0, redLeftHalf = 0;
  };
  // Draws the words on a fresh scene and counts their pixels. The restart comes at the start, so
  // the log read after a call belongs to that call.
  auto ink = [&](const std::string& words) {
    restart();
    SceneObject& root = canvas();
    image(root, {}, {kWidth, kHeight}, {0, 0, 0, 1});
    label(root, {150, 40}, words, Text::Align::Left);
    RgbImage img = render();
    Ink out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Color c = img.at(x, y);
        if (c.r < 0.5f) continue;
        ++out.all;
        // White glyphs have all three channels high; a red one has green and blue low.
        if (c.g < 0.3f && c.b < 0.3f) {
          ++out.red;
          // The test takes column 40 as the border between the two halves of the text, which
          // begins near column 5.
          if (x < 40) ++out.redLeftHalf;
        }
      }
    return out;
  };
  const Ink plain = ink("HIHI");
  if (engine->log().contains("labels are not drawn")) GTEST_SKIP() << "the font is not installed";
  ASSERT_GT(plain.all, 60);
  EXPECT_EQ(plain.red, 0);
  // Tags take no room: the same ink, the first half of it red.
  const Ink coloured = ink("<color='#ff0000'>HI</color>HI");
  // If the tags were drawn as text or took up room, the ink would differ by far more than a
  // twentieth.
  EXPECT_NEAR(coloured.all, plain.all, plain.all / 20.0);
  EXPECT_NEAR(coloured.red, plain.all / 2.0, plain.all / 5.0);
  EXPECT_EQ(coloured.red, coloured.redLeftHalf) << "only the first word is red";
  // All ink has to be red, so the colour runs on when its closing tag is missing.
  EXPECT_EQ(ink("<color=red>HIHI").red, ink("<color=red>HIHI").all) << "unclosed: red to the end";
  EXPECT_GT(ink("<b>HIHI</b>").all, plain.all * 1.15) << "bold is heavier";
  // <i> is not a known tag, so its three characters add to the ink.
  EXPECT_GT(ink("<i>HIHI").all, plain.all * 1.3) << "no tag of ours: shown as written";
}

TEST_F(RendererTest, TheWorldIsDrawnAtTheRenderScaleAndTheUserInterfaceSharpOverIt) {
  // Adaptive: full size while frames fit, and only slow frames take it down to the pipeline's
  // scale (or half, when that is higher). Without it: the pipeline's scale as asked.
  struct Case {
    float asked;
    bool adaptive, slowFrames;
    float drawn;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{0.4f, true, false, 1},
                        {0.4f, true, true, 0.4f},
                        {1, true, true, 0.5f},
                        {nan, true, true, 0.5f},
                        {1, false, false, 1},
                        {0.5f, false, false, 0.5f},
                        {0.05f, false, true, kMinRenderScale},
                        {4, false, false, 1},
                        {nan, false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + (c.adaptive ? " adaptive" : "") + (c.slowFrames ? " slow" : ""));
    restart();
    renderer->options().adaptiveResolution = c.adaptive;
    auto& pipeline = assets().add<RenderPipelineAsset>("Pipeline");
    pipeline.renderScale = c.asked;
    engine->render().pipeline = &pipeline;
    scene().createObject("Camera").addComponent<Camera>();
    SceneObject& thing = scene().createObject("Thing");
    thing.transform().setPosition({0, 0, 5});
    auto& shape = thing.addComponent<ShapeRenderer>();
    shape.color = kRed;
    // A blue bar across the top whose edge is exactly at row 10.
    image(canvas(), {0, 40}, {kWidth, 10}, kBlue);
    render();
    // Frames three times the budget whatever the scale, most of it a world that pays by area.
    if (c.slowFrames)
      for (int i = 0; i < 60; ++i) {
        render();
        RenderScaleControl& control = renderer->scaleControl();
        control.worldTook(control.scale(), 2.5 * RenderScaleControl::kBudgetMs * control.scale() * control.scale());
        control.frameTook(3 * RenderScaleControl::kBudgetMs);
      }
    RgbImage img = render();
    EXPECT_FLOAT_EQ(renderer->stats().renderScale, c.drawn);
    Color centre = img.at(kWidth / 2, kHeight / 2), corner = img.at(2, kHeight - 3);
    EXPECT_GT(centre.r, centre.g + 0.25f) << "the world still fills the screen: " << text(centre);
    EXPECT_GE(corner.b, corner.r) << "sky in the corner, " << text(corner);
    EXPECT_TRUE(near(img.at(40, 9), kBlue)) << text(img.at(40, 9));
    EXPECT_FALSE(near(img.at(40, 10), kBlue, 0.2f)) << "the user interface is not scaled";
  }
}

// What the frame leaves out to save time (the colour clear under the sky, wholly transparent
// user interface) must change no pixel: the picture is the one drawn without the cut.
TEST_F(RendererTest, WhatAFrameLeavesOutChangesNoPixel) {
  struct Case {
    const char* name;
    float scale;
    bool depthOfField;
  };
  const Case cases[] = {{"full size", 1, false}, {"drawn smaller", 0.5f, false}, {"depth of field", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    renderer->options().adaptiveResolution = false;
    auto& pipeline = assets().add<RenderPipelineAsset>("Pipeline");
    pipeline.renderScale = c.scale;
    engine->render().pipeline = &pipeline;
    auto& profile = assets().add<VolumeProfile>("Profile");
    profile.effects = {{"DepthOfField", c.depthOfField, {{"start", 2}, {"end", 6}}, "Gaussian"}};
    scene().createObject("Volume").addComponent<PostProcessVolume>().profile = &profile;
    scene().createObject("Camera").addComponent<Camera>();
    SceneObject& wall = scene().createObject("Wall");
    wall.transform().setPosition({0, 0, 3});
    auto& shape = wall.addComponent<ShapeRenderer>();
    shape.size = {40, 40, 0.1f};
    shape.color = kRed;
    SceneObject& box = scene().createObject("Box");
    box.transform().setPosition({1, 0, 5});
    box.addComponent<ShapeRenderer>().color = kGreen;
    SceneObject& ui = canvas();
    image(ui, {-30, 0}, {40, 30}, kBlue);
    image(ui, {0, 0}, {40, 30}, {1, 1, 0, 0.5f});
    Image& hidden = image(ui, {}, {kWidth, kHeight}, {1, 1, 1, 0});
    Text& silent = label(ui, {kWidth, 40}, "UNSEEN", Text::Align::Center);
    silent.color = {1, 1, 1, 0};
    // A red screen first: a colour the next frame did not clear must not show through.
    render();
    wall.setActive(false);
    const RgbImage cut = render();
    EXPECT_GT(renderer->stats().uiItems, 0);
    hidden.sceneObject().setActive(false);
    silent.sceneObject().setActive(false);
    // A renderer of its own clears every buffer it draws into before its first frame.
    std::string error;
    auto fresh = Renderer::create(*engine, renderer->options(), error);
    ASSERT_TRUE(fresh) << error;
    runFrames(1);
    ASSERT_TRUE(fresh->drawOffscreen(kWidth, kHeight));
    const RgbImage whole = fresh->capture();
    fresh.reset();
    ASSERT_EQ(cut.pixels.size(), whole.pixels.size());
    int differ = 0;
    for (std::size_t i = 0; i < cut.pixels.size(); ++i) differ += cut.pixels[i] != whole.pixels[i] ? 1 : 0;
    EXPECT_EQ(differ, 0) << "first differing pixel colour " << text(cut.at(0, 0));
  }
}

// The figures `--stats` prints and the F3 overlay shows come from every pass the frame drew.
TEST_F(RendererTest, EveryPassOfAFrameIsTimed) {
  renderer->options().passByPassEvery = 1;
  scene().createObject("Camera").addComponent<Camera>();
  scene().createObject("Thing").addComponent<ShapeRenderer>().color = kRed;
  image(canvas(), {}, {40, 40}, kBlue);
  for (int i = 0; i < 8; ++i) render();
  const PassTimes& t = renderer->passTimes();
  for (const char* pass : {"list", "world", "sky", "ui"}) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(t.wall(pass));
    EXPECT_GE(t.wall(pass)->count(), 4u) << "results come back within a few frames";
    EXPECT_GE(t.wall(pass)->percentile(50), 0);
    EXPECT_NE(t.report().find(std::string("pass ") + pass + ": wall median "), std::string::npos) << t.report();
  }
  EXPECT_FALSE(t.wall("depth of field")) << "a pass that never ran is not listed";
}

// F1 lists every key in a player's words, under the context it works in.
TEST(KeyHelp, ListsEachContextsKeysInAPlayersWords) {
  static constexpr InputSource kEscape[] = {{InputSource::Kind::Key, "Escape", 1},
                                            {InputSource::Kind::GamepadButton, "start", 1}};
  InputActions actions;
  declarePlatformInput(actions);
  actions.declare({"Pause", "pause", kEscape, InputContext::Any});
  const Input input(actions);
  const std::vector<std::string> lines = keyHelpLines(input);
  auto at = [&](const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(it, lines.end()) << "no line \"" << line << "\"";
    return it - lines.begin();
  };
  EXPECT_LT(at("anywhere"), at("  Escape (pad: Start): pause"));
  EXPECT_LT(at("  Escape (pad: Start): pause"), at("driving"));
  EXPECT_LT(at("driving"), at("  Up, W (pad: right trigger): accelerate"));
  EXPECT_LT(at("  Space (pad: A): handbrake, while held"), at("on foot"));
  EXPECT_LT(at("on foot"), at("  W, Up, S, Down (pad: left stick): walk forward and back"));
  EXPECT_LT(at("on foot"), at("  pad: right stick: look left and right (or drag on the right half)"));
}

// What the game learns of the graphics device comes from the context it draws with.
TEST_F(RendererTest, TheGraphicsDeviceIsReadFromTheLiveContext) {
  DeviceInfo info;
  window->describeGraphics(info);
  EXPECT_EQ(info.gpu, window->glRenderer());
  EXPECT_NE(info.gpuVendor, "headless");
  EXPECT_TRUE(info.gpuVersion.starts_with("OpenGL 3.3") || info.gpuVersion.starts_with("OpenGL 4")) << info.gpuVersion;
  EXPECT_GE(info.maxTextureSize, 1024) << "the least a 3.3 context may offer";
  // Both are part of a 3.3 core context; tried, they must work.
  EXPECT_TRUE(info.floatTextures);
  EXPECT_TRUE(info.floatRenderTargets);
}

// What the post-processing profile does to the picture a player sees: the colour lookup grades
// the colours; the depth of field blurs what is out of focus and leaves the rest sharp.
class PostProcessingTest : public RendererTest {
 protected:
  void build(bool colorLookup, bool depthOfField, const std::string& mode,
             std::map<std::string, float, std::less<>> settings) {
    restart();
    auto& profile = assets().add<VolumeProfile>("Profile");
    profile.effects = {{"ColorLookup", colorLookup, {}, ""}, {"DepthOfField", depthOfField, std::move(settings), mode}};
    scene().createObject("Volume").addComponent<PostProcessVolume>().profile = &profile;
    scene().createObject("Camera").addComponent<Camera>();
    // Near, left of centre, 4 m away; far, right of centre, 100 m away, with sky round both.
    box({-1.2f, 0, 4}, {0.8f, 0.8f, 0.1f}, kRed);
    box({20, 0, 100}, {30, 30, 1}, kGreen);
    // Mid grey, above the row the edges are measured on.
    box({-2, 1.5f, 10}, {1, 1, 0.1f}, {0.5f, 0.5f, 0.5f, 1});
  }
  void box(Vec3 at, Vec3 size, Color color) {
    SceneObject& o = scene().createObject("Box");
    o.transform().setPosition(at);
    auto& shape = o.addComponent<ShapeRenderer>();
    shape.size = size;
    shape.color = color;
  }
  // Pixels along row `y` from x0 to x1 that look like neither end: how wide the edge between is.
  static int edgeWidth(const RgbImage& img, int y, int x0, int x1) {
    const Color a = img.at(x0, y), b = img.at(x1, y);
    int between = 0;
    for (int x = x0; x <= x1; ++x)
      if (!near(img.at(x, y), a, 0.06f) && !near(img.at(x, y), b, 0.06f)) ++between;
    return between;
  }
  static constexpr int kRow = kHeight / 2;
  // Across the near box's left edge (x = 49) and the far box's left edge (x = 84).
  static constexpr int kNearFrom = 40, kNearTo = 56, kFarFrom = 76, kFarTo = 92;
};

TEST_F(PostProcessingTest, DepthOfFieldBlursWhatIsOutOfFocusInEitherMode) {
  build(false, false, "Gaussian", {});
  const RgbImage sharp = render();
  EXPECT_FALSE(renderer->stats().depthOfField);
  ASSERT_TRUE(near(sharp.at(kNearTo, kRow), kRed, 0.5f)) << text(sharp.at(kNearTo, kRow));
  ASSERT_GT(sharp.at(kFarTo, kRow).g, sharp.at(kFarTo, kRow).r + 0.2f) << text(sharp.at(kFarTo, kRow));
  EXPECT_LE(edgeWidth(sharp, kRow, kNearFrom, kNearTo), 1);
  EXPECT_LE(edgeWidth(sharp, kRow, kFarFrom, kFarTo), 1);

  // Gaussian: sharp up to 20 m, fully blurred from 60 m.
  build(false, true, "Gaussian", {{"start", 20}, {"end", 60}, {"maxRadius", 0.05f}});
  const RgbImage gaussian = render();
  EXPECT_TRUE(renderer->stats().depthOfField);
  EXPECT_LE(edgeWidth(gaussian, kRow, kNearFrom, kNearTo), 1) << "the near box stays sharp";
  EXPECT_GE(edgeWidth(gaussian, kRow, kFarFrom, kFarTo), 3) << "the far box's edge is blurred";
  for (int x = kNearFrom; x <= kNearTo; ++x)
    EXPECT_TRUE(near(gaussian.at(x, kRow), sharp.at(x, kRow), 0.02f)) << x << ": " << text(gaussian.at(x, kRow));

  // Bokeh: a long lens focused on the far box blurs the near one instead.
  build(false, true, "Bokeh", {{"focusDistance", 100}, {"focalLength", 200}, {"aperture", 1.4f}, {"maxRadius", 0.05f}});
  const RgbImage bokeh = render();
  EXPECT_GE(edgeWidth(bokeh, kRow, kNearFrom, kNearTo), 3) << "the near box's edge is blurred";
  EXPECT_LE(edgeWidth(bokeh, kRow, kFarFrom, kFarTo), 1) << "the far box, in focus, stays sharp";

  // Switched off, the picture is the sharp one again, whatever the mode.
  build(false, false, "Bokeh", {{"focusDistance", 100}, {"focalLength", 200}, {"aperture", 1.4f}});
  const RgbImage off = render();
  EXPECT_EQ(off.pixels, sharp.pixels);
}

TEST_F(PostProcessingTest, TheColourLookupGradesTheWholePicture) {
  build(false, false, "Gaussian", {});
  const RgbImage plain = render();
  build(true, false, "Gaussian", {});
  const RgbImage graded = render();
  // A cooler look: blue up, red down, on the sky and on the grey box alike.
  for (auto [x, y] : {std::pair{4, 4}, {64, 33}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const Color before = plain.at(x, y), after = graded.at(x, y);
    EXPECT_GT(after.b - after.r, before.b - before.r + 0.01f) << text(before) << " -> " << text(after);
  }
}

TEST_F(RendererTest, SnowCoverBlendsATopFromItsColourToWhite) {
  struct Case {
    float snow;
    bool whiteTop;
  };
  for (Case c : {Case{0, false}, Case{0.5f, false}, Case{1, true}}) {
    SCOPED_TRACE(c.snow);
    restart();
    SceneObject& cam = scene().createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 6, 0});
    cam.transform().setLocalEulerAngles({90, 0, 0});  // looking down on the top
    SceneObject& box = scene().createObject("Box");
    // The top is 4 by 4 m and at a height of 0.5 m, so from 6 m up it lies under the centre pixel.
    box.transform().setLocalScale({4, 1, 4});
    auto& shape = box.addComponent<ShapeRenderer>();
    shape.color = kRed;
    shape.material().setFloat("_Snow", c.snow);
    Color top = render().at(kWidth / 2, kHeight / 2);
    // Red has little green and blue, white has much of both, so these two channels tell how far
    // the snow has covered the colour.
    EXPECT_EQ(top.g > 0.7f && top.b > 0.7f, c.whiteTop) << text(top);
    if (c.snow == 0.5f) {
      // Keeps the blend gradual: at 0.5 there must be green in the top, yet red still has to lead.
      EXPECT_TRUE(top.r > top.g + 0.2f && top.g > 0.25f) << "half way: pink, " << text(top);
    }
  }
}

TEST_F(RendererTest, TheShadowMapIsDrawnAgainOnlyWhenWhatCastsOrTheViewMoves) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().setPosition({0, 3, -6});
  cam.transform().lookAt({0, 0, 0});
  SceneObject& ground = scene().createObject("Ground");
  ground.transform().setLocalScale({20, 0.1f, 20});
  ground.addComponent<ShapeRenderer>().color = {1, 1, 1, 1};
  SceneObject& box = scene().createObject("Box");
  box.transform().setPosition({0, 1, 0});
  box.addComponent<ShapeRenderer>().color = kRed;
  const RgbImage first = render();
  EXPECT_EQ(renderer->stats().shadowMaps, 1);
  // Nothing changed since the first picture. The statistics are for the latest frame, so the count
  // has to drop back to 0.
  const RgbImage again = render();
  EXPECT_EQ(renderer->stats().shadowMaps, 0) << "nothing moved";
  // Every pixel has to be equal, with no tolerance, so an old shadow map cannot differ unnoticed.
  EXPECT_EQ(again.pixels, first.pixels) << "the same picture from the kept map";
  box.transform().setPosition({1, 1, 0});
  render();
  EXPECT_EQ(renderer->stats().shadowMaps, 1) << "a caster moved";
  cam.transform().setPosition({30, 3, -6});
  render();
  EXPECT_EQ(renderer->stats().shadowMaps, 1) << "the view moved the map's square";
}

TEST_F(RendererTest, ShapesInFrontOfTheCameraCoverTheCentreAndNothingBehindIt) {
  struct Case {
    ShapeRenderer::Shape shape;
    float z;  // m in front of the camera
    bool covers;
  };
  const Case cases[] = {{ShapeRenderer::Shape::Box, 5, true},
                        {ShapeRenderer::Shape::Cylinder, 5, true},
                        {ShapeRenderer::Shape::Sphere, 5, true},
                        {ShapeRenderer::Shape::Box, -5, false}};
  for (const Case& c : cases) {
    // Shape and distance together, so that the two boxes at 5 and -5 m have different marks in a
    // failure message.
    SCOPED_TRACE(static_cast<int>(c.shape) * 100 + static_cast<int>(c.z));
    restart();
    SceneObject& cam = scene().createObject("Camera");
    cam.addComponent<Camera>();
    SceneObject& thing = scene().createObject("Thing");
    thing.transform().setPosition({0, 0, c.z});
    auto& shape = thing.addComponent<ShapeRenderer>();
    shape.shape = c.shape;
    shape.color = kRed;
    RgbImage img = render();
    Color centre = img.at(kWidth / 2, kHeight / 2), corner = img.at(2, 2);
    // Asks for red to lead and not for exact red, because lighting changes the brightness.
    bool reddish = centre.r > centre.g + 0.25f && centre.r > centre.b + 0.25f;
    EXPECT_EQ(reddish, c.covers) << "centre " << text(centre);
    // A 1 m solid 5 m away fills a small part of a 60 degree view; the corners are sky.
    EXPECT_GE(corner.b, corner.r) << "corner " << text(corner);
  }
}

TEST_F(RendererTest, ObjectScaleAndShapeOffsetPlaceTheShape) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  SceneObject& thing = scene().createObject("Thing");
  thing.transform().setPosition({0, 0, 10});
  thing.transform().setLocalScale({2, 2, 2});
  auto& shape = thing.addComponent<ShapeRenderer>();
  // The scaled box is 2 m wide and its middle is moved to 3 m, so it spans 2 to 4 m and leaves the
  // centre of the view free.
  shape.offset = {1.5f, 0, 0};  // object space: 3 m to the right after the scale
  shape.color = kRed;
  RgbImage img = render();
  auto reddish = [&](int x, int y) {
    Color c = img.at(x, y);
    return c.r > c.g + 0.25f;
  };
  EXPECT_FALSE(reddish(kWidth / 2, kHeight / 2));
  // 3 m right at 10 m: tan = 0.3 of the half height tan(30 deg) = 0.577, in pixels from the centre.
  int x = kWidth / 2 + static_cast<int>(0.3f / 0.577f * kHeight / 2);
  // x comes to 80 + 23 = 103, as 0.3 / 0.577 x 45 is 23.4 and the cast drops the fraction. The
  // height serves for the sideways step too because pixels are square.
  EXPECT_TRUE(reddish(x, kHeight / 2));
}

TEST_F(RendererTest, BareStaticBoxCollidersShowOnlyWhenAskedFor) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  SceneObject& wall = scene().createObject("Wall");
  wall.transform().setPosition({0, 0, 5});
  wall.addComponent<BoxCollider>().size = {2, 2, 1};
  const Color sky = render().at(kWidth / 2, kHeight / 2);
  // Switched on the same renderer and scene, so the only difference between the two pictures is
  // the option.
  renderer->options().debugColliders = true;
  const Color grey = render().at(kWidth / 2, kHeight / 2);
  // A collider must change the centre noticeably from the sky, in red and blue taken together.
  EXPECT_GT(std::fabs(grey.r - sky.r) + std::fabs(grey.b - sky.b), 0.1f) << text(sky) << " " << text(grey);
  EXPECT_LT(std::fabs(grey.r - grey.b), 0.1f) << "grey, " << text(grey);
  // One that has a look of its own shows only that.
  wall.addComponent<ShapeRenderer>().color = kRed;
  const Color red = render().at(kWidth / 2, kHeight / 2);
  EXPECT_GT(red.r, red.g + 0.25f) << text(red);
}

TEST_F(RendererTest, TerrainBelowTheCameraIsSnow) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().setPosition({50, 20, 50});
  cam.transform().setLocalEulerAngles({90, 0, 0});  // looking straight down
  // A terrain's look is a mesh of its heights, as the map generator writes it.
  Mesh heights("Terrain", terrainMesh(std::vector<float>(33 * 33, 0.2f), {100, 10, 100}));
  Material plain("Terrain");
  SceneObject& ground = scene().createObject("Ground");
  auto& look = ground.addComponent<MeshRenderer>();
  look.mesh = &heights;
  look.sharedMaterial = &plain;
  look.castShadows = false;
  RgbImage img = render();
  Color centre = img.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 0.75f) << text(centre);
  EXPECT_GE(centre.b, centre.r) << "snow is white going blue, " << text(centre);
  EXPECT_LT(std::fabs(centre.r - centre.g), 0.1f) << text(centre);
}

TEST_F(RendererTest, AComponentKindOfAGameFolderDrawsThroughItsOwnShaderKind) {
  struct Case {
    const char* what;
    std::optional<Color> stripe;  // none: the kind's fallback, red
    Color expected;
  };
  const Case cases[] = {{"its material's colour", kGreen, kGreen}, {"the layout's fallback", std::nullopt, kRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    SceneObject& cam = scene().createObject("Camera");
    cam.addComponent<Camera>();
    SceneObject& wall = scene().createObject("Wall");
    wall.transform().setPosition({0, 0, 3});
    wall.transform().setLocalScale({10, 10, 0.1f});  // fills the view
    auto& panel = wall.addComponent<StripedPanel>();
    if (c.stripe) panel.paint().setColor("_Stripe", *c.stripe);
    RgbImage img = render();
    for (int x = 4; x < kWidth; x += 16) {
      EXPECT_TRUE(near(img.at(x, kHeight / 2), c.expected)) << x << ": " << text(img.at(x, kHeight / 2));
      EXPECT_TRUE(near(img.at(x + 8, kHeight / 2), {0, 0, 0, 1})) << x + 8 << ": " << text(img.at(x + 8, kHeight / 2));
    }
    // A wall of lit boxes in front of it still draws with the lit kind.
    SceneObject& box = scene().createObject("Box");
    box.transform().setPosition({0, 0, 2});
    box.transform().setLocalScale({0.5f, 0.5f, 0.1f});
    box.addComponent<ShapeRenderer>().color = kBlue;
    img = render();
    const Color centre = img.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.b, centre.r + 0.25f) << text(centre);
  }
}

TEST_F(RendererTest, AWorldCanvasShowsWhereItStandsBehindWhatIsInFrontOfIt) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  SceneObject& gauge = canvas();
  gauge.getComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  gauge.transform().setPosition({-1, 0, 5});
  gauge.transform().setLocalScale({0.01f, 0.01f, 0.01f});  // a unit a centimetre
  image(gauge, {}, {100, 100}, kRed);                      // 1 m square, to the left
  RgbImage img = render();
  // 1 m left at 5 m: tan = 0.2 of the half height's tan(30 deg) = 0.577.
  const int left = kWidth / 2 - static_cast<int>(0.2f / 0.577f * kHeight / 2);
  EXPECT_TRUE(near(img.at(left, kHeight / 2), kRed, 0.1f)) << text(img.at(left, kHeight / 2));
  EXPECT_FALSE(near(img.at(kWidth / 2, kHeight / 2), kRed, 0.3f)) << "nothing at the centre";
  EXPECT_FALSE(near(img.at(2, 2), kRed, 0.3f));
  SceneObject& post = scene().createObject("Post");
  post.transform().setPosition({-0.6f, 0, 3});  // on the line to the canvas's middle
  post.transform().setLocalScale({0.5f, 0.5f, 0.1f});
  post.addComponent<ShapeRenderer>().color = kBlue;
  img = render();
  const Color hidden = img.at(left, kHeight / 2);
  EXPECT_GT(hidden.b, hidden.r + 0.25f) << "the post in front hides it, " << text(hidden);
}

TEST_F(RendererTest, RepeatedTreesDrawInAFewInstancedDrawsAndLookTheSame) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().setPosition({0, 12, -30});
  cam.transform().lookAt({0, 0, 10});
  auto trunk = Mesh::generate("Tree", SolidShape::Cylinder, {1, 0.6f, 0.6f});
  Material bark("Bark");
  bark.setColor("_Color", {0.3f, 0.5f, 0.25f, 1});
  constexpr int kTrees = 170;
  for (int i = 0; i < kTrees; ++i) {
    SceneObject& tree = scene().createObject("Tree");
    const int row = i / 17, column = i % 17;
    tree.transform().setPosition({static_cast<float>(column) * 3 - 24, 2, static_cast<float>(row) * 4});
    tree.transform().setLocalEulerAngles({0, 0, 90});  // stood up
    tree.transform().setLocalScale({4, 1, 1});
    auto& look = tree.addComponent<MeshRenderer>();
    look.mesh = trunk.get();
    look.sharedMaterial = &bark;
  }
  const RgbImage instanced = render();
  const RenderStats batched = renderer->stats();
  EXPECT_EQ(batched.drawItems, kTrees) << "every tree is in view";
  // One draw of all the trees for the sun's shadow map and one for the picture, then the sky.
  EXPECT_LE(batched.drawCalls, 4);
  renderer->options().instancing = false;
  const RgbImage single = render();
  EXPECT_GE(renderer->stats().drawCalls, kTrees);
  ASSERT_EQ(single.pixels.size(), instanced.pixels.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < single.pixels.size(); ++i)
    differ += std::abs(int{single.pixels[i]} - int{instanced.pixels[i]}) > 8 ? 1 : 0;
  EXPECT_LT(differ, single.pixels.size() / 200) << "a tree looks the same drawn either way";
}

TEST_F(RendererTest, ASecondReaderOfATextureSeesWhatWasPaintedAfterTheFirstTookIt) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  Texture canvasTexture("Painted", 64, 64, {1, 1, 1, 1});
  Material painted("Painted", "Unlit");
  painted.setTexture(material_property::kBaseMap, &canvasTexture);
  SceneObject& wall = scene().createObject("Wall");
  wall.transform().setPosition({0, 0, 3});
  wall.transform().setLocalScale({10, 10, 0.1f});
  auto& look = wall.addComponent<MeshRenderer>();
  look.mesh = shapes.get();
  look.sharedMaterial = &painted;
  // The window and a second reader (a screenshot's own renderer) each hold a copy.
  std::string error;
  auto second = Renderer::create(*engine, {}, error);
  ASSERT_TRUE(second) << error;
  const auto secondPicture = [&] {
    EXPECT_TRUE(second->drawOffscreen(kWidth, kHeight));
    return second->capture().at(kWidth / 2, kHeight / 2);
  };
  const Color before = render().at(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(near(before, {1, 1, 1, 1}, 0.1f)) << text(before);
  EXPECT_TRUE(near(secondPicture(), {1, 1, 1, 1}, 0.1f));
  // All but the middle column: two rectangles to upload, not the whole texture (a box has no
  // texture coordinates of its own: it shows the corner texels).
  canvasTexture.setPixels(0, 0, 32, 64, std::vector<Color>(32 * 64, kRed));
  canvasTexture.setPixels(33, 0, 31, 64, std::vector<Color>(31 * 64, kRed));
  EXPECT_TRUE(near(render().at(kWidth / 2, kHeight / 2), kRed, 0.1f)) << "the window took the stroke";
  const Color seen = secondPicture();
  EXPECT_TRUE(near(seen, kRed, 0.1f)) << "and the second reader still gets it, " << text(seen);
}

TEST_F(RendererTest, ScreenshotsAreOpaqueRgbPngsOfWhatWasDrawn) {
  test::TempDir out;
  std::filesystem::path file = out.path() / "shot.png";
  EXPECT_FALSE(renderer->saveScreenshot(file)) << "nothing drawn yet";
  // Half transparent on purpose, so that an alpha channel would have something to store if the
  // file kept one.
  image(canvas(), {}, {40, 40}, {1, 0, 0, 0.5f});
  RgbImage img = render();
  ASSERT_TRUE(renderer->saveScreenshot(file));
  int w = 0, h = 0, channels = 0;
  // The last argument 0 asks for the channels as they are in the file, so the check for 3 is about
  // the file itself.
  unsigned char* png = stbi_load(file.c_str(), &w, &h, &channels, 0);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  EXPECT_EQ(channels, 3);
  // One point on the blended image and one on the sky, so a picture of one plain colour cannot
  // match both.
  for (auto [x, y] : {std::pair{80, 45}, std::pair{5, 5}}) {
    // Rows run from the top without gaps, as in the captured picture: (80, 45) is pixel 45 x 160 +
    // 80 = 7280, at byte 21840.
    const unsigned char* p = png + (y * w + x) * channels;
    Color c = img.at(x, y);
    EXPECT_NEAR(p[0] / 255.0f, c.r, 0.01f);
    EXPECT_NEAR(p[1] / 255.0f, c.g, 0.01f);
    EXPECT_NEAR(p[2] / 255.0f, c.b, 0.01f);
  }
  stbi_image_free(png);
  // A path that cannot be written must give false; the missing folder is expected not to be
  // created.
  EXPECT_FALSE(renderer->saveScreenshot(out.path() / "no-such-folder" / "shot.png"));
}

}  // namespace
}  // namespace snow
