// The full snow set-up's texture painter: stamps on its canvas, bakes, surfaces, its export.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/game.h"
#include "missions/ToggleCarPlayer.h"
#include "platform/content/content_pack.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/canvas_camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_manager.h"
#include "tests/support/engine_fixture.h"
#include "weather/TexturePainter.h"

namespace snow::test {
namespace {

// Runs a truck over two snow surfaces and follows its stamps from the wheels to the picture on the
// snow. Wheels leave brush sprites under a container, a canvas camera draws them over a base
// picture into the canvas texture, and a bake stores that picture, makes it the new base and
// clears the brushes. The surface in use shows the live canvas, while the one left behind keeps a
// bake. Tests call build(), let the truck settle for a second at rest, and then drive it, reading
// the painter's counters and textures.
constexpr int kSnowLayer = 12;
constexpr int kCanvasLayer = 13;
// One frame of 0.02 s. The frame counts and pauses in the tests are worked out from it.
constexpr float kDt = 1.0f / 50;

class TexturePainterTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  // Tests that go through several modes call this again after restartEngine(), so it must leave a
  // new engine ready for build(), prefabs included.
  void SetUp() override {
    EngineFixture::SetUp();
    // The layer number repeats kCanvasLayer inside the text, and the two must stay equal, or the
    // canvas camera would leave the stamps out. The grey of 0.6 sets how deep a stamp can show.
    const std::string decal = R"({"name": "Decal", "layer": 13, "components": [
        {"type": "CanvasSprite", "size": [0.05, 0.05], "shape": "Round", "color": [0.6, 0.6, 0.6, 1]}]})";
    std::vector<ContentError> errors;
    // Both prefab names lead to the same sprite, so results do not depend on which of the two the
    // painter takes.
    auto pack = loadContentPackFromTexts(
        {{"pack.json", R"({"name": "garage", "prefabs": {"TexturePainter-Instances/DecalEntity": "shared/decal.json",
                           "TexturePainter-Instances/BrushEntity": "shared/decal.json"}})"},
         {"shared/decal.json", decal}},
        engine->registry(), nullptr, errors);
    ASSERT_TRUE(pack) << (errors.empty() ? "" : errors.front().text());
    engine->scenes().addPack(std::move(pack));
  }

  /// A 10 m square of snow whose far edge along Z is at `z0` + 10.
  SceneObject& surface(const char* name, float z0) {
    SceneObject& o = scene().createObject(name);
    o.layer = kSnowLayer;
    // The mesh reaches 5 m either way, so the origin goes in the middle. A at z0 = -5 covers z
    // from -5 to 5 and B at 5 covers 5 to 15, meeting without a gap at z = 5.
    o.transform().setPosition({0, 0, z0 + 5});
    o.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2},
                                           {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // One material per surface, since A and B must be able to show different height maps. The
    // vector holds pointers, so a material stays where it is when the vector grows.
    auto& material = materials_.emplace_back(std::make_unique<Material>(std::string(name) + "Snow", "Snow"));
    material->setTexture(material_property::kHeightMap, &flat_);
    o.addComponent<MeshRenderer>().sharedMaterial = material.get();
    return o;
  }
  // Looks the material up again at every call, so tests see the one the renderer uses at that
  // moment.
  Material& materialOf(SceneObject& s) { return s.getComponent<MeshRenderer>()->material(); }

  /// Two surfaces, A then B along Z, a canvas, and a truck on A heading +Z with its painter.
  void build() {
    a = &surface("A", -5);
    b = &surface("B", 5);
    SceneObject& canvas = scene().createObject("Canvas");
    // Far below the ground, so the canvas objects are out of the truck's way.
    canvas.transform().setPosition({0, -100, 0});
    SceneObject& cam = scene().createObject("CanvasCam", &canvas);
    cam.transform().setLocalPosition({0, 0, -1});
    camera = &cam.addComponent<CanvasCamera>();
    camera->targetTexture = &canvasTexture_;
    // Limits the picture to sprites on the canvas layer.
    camera->cullingMask = 1 << kCanvasLayer;
    SceneObject& quad = scene().createObject("Base", &canvas);
    quad.layer = kCanvasLayer;
    auto& base = quad.addComponent<CanvasSprite>();
    // Replace together with order -1 makes the base the first thing drawn and lets it overwrite
    // the last frame's picture. Brushes then land on the base alone and do not pile up from frame
    // to frame.
    base.blend = CanvasSprite::Blend::Replace;
    base.order = -1;
    base.material = &base_;
    container = &scene().createObject("Brushes", &canvas);
    // A single cursor for four wheels: the painter is left to bring the number up to match.
    SceneObject& cursor = scene().createObject("Cursor", &canvas);

    SceneObject& truck = scene().createObject("Truck");
    // Not the layer in the painter's mask, so the truck and its wheels cannot be taken for snow.
    truck.layer = 8;
    truck.transform().setPosition({0, 0.75f, -2});
    body = &truck.addComponent<Rigidbody>();
    body->mass = 1000;
    body->freezeRotation = true;  // no pitching: its speed is what each test drives
    truck.addComponent<BoxCollider>().size = {2, 0.4f, 3};
    painter = &truck.addComponent<TexturePainter>();
    // Gives the order left front, left rear, right front, right rear. Wheels[0] is thus the left
    // front one, which the tests that keep one wheel or follow its path count on.
    for (float x : {-1.0f, 1.0f})
      for (float z : {1.5f, -1.5f}) {
        SceneObject& w = scene().createObject("Wheel", &truck);
        w.layer = 8;
        w.transform().setLocalPosition({x, 0, z});
        auto& wc = w.addComponent<WheelCollider>();
        wc.radius = 0.4f;
        painter->Wheels.emplace_back(&wc);
      }
    // Two members that differ by case alone: `Car` is the transform, used for the heading, and
    // `car` is the rigid body.
    painter->Car = &truck.transform();
    painter->car = body;
    painter->canvasCam = camera;
    painter->canvasTexture = &canvasTexture_;
    painter->baseMaterial = &base_;
    painter->brushContainer = container;
    painter->brushCursor = {&cursor};
    painter->_lm = 1 << kSnowLayer;
  }
  /// `seconds` of driving at `speed` m/s along the truck's heading (negative: backwards).
  void drive(double seconds, float speed) {
    // Rounded, so that a quotient just under a whole number does not lose a frame: 0.2 s gives 10
    // frames.
    for (long i = 0; i < std::lround(seconds / kDt); ++i) {
      const Vec3 v = body->velocity();
      const Vec3 ahead = painter->Car->forward() * speed;
      body->setVelocity({ahead.x, v.y, ahead.z});
      engine->runFrame(kDt);
    }
  }
  // Goes up by one with a bake. Tests compare it with an earlier reading and do not rely on its
  // absolute value.
  int bakes() const { return painter->memoryCleaner; }
  // Counts active children only, because in routine mode unused brushes of the pool may sit in the
  // container switched off.
  int liveBrushes() const {
    int n = 0;
    for (Transform* c : container->transform().children()) n += c->sceneObject().activeSelf() ? 1 : 0;
    return n;
  }

  // These textures and the base material belong to the fixture, not the engine. A test that
  // restarts the engine and builds again goes on with the same objects.
  Texture flat_{"Flat", 64, 64, Color{0, 0, 0, 0}};
  Texture canvasTexture_{"Canvas", 128, 128, Color{0, 0, 0, 1}};
  Material base_{"CanvasBase", "Unlit"};
  std::vector<std::unique_ptr<Material>> materials_;
  // Pointers into the scene, without ownership. They are good from build() until the engine is
  // restarted.
  SceneObject *a = nullptr, *b = nullptr, *container = nullptr;
  CanvasCamera* camera = nullptr;
  Rigidbody* body = nullptr;
  TexturePainter* painter = nullptr;
};

TEST_F(TexturePainterTest, ComingToRestBakesOnceAndNothingMoreUntilItMovesAgain) {
  build();
  drive(1, 0);
  drive(1, 1);
  const int before = bakes();
  ASSERT_GT(liveBrushes(), 0);
  // 0.1 m/s counts as standing still. The ten frames leave time for the bake and for clearing the
  // brushes.
  drive(0.2, 0.1);
  EXPECT_EQ(bakes(), before + 1);
  EXPECT_EQ(painter->brushCounter, 0);
  EXPECT_EQ(liveBrushes(), 0);  // taken into the bake
  EXPECT_EQ(base_.getTexture(material_property::kBaseMap), painter->_text.get());
  // Another 150 frames at the same crawl: a painter that baked whenever it was slow, not just on
  // coming to rest, would raise the count here.
  drive(3, 0.1);
  EXPECT_EQ(bakes(), before + 1);
  EXPECT_EQ(painter->brushCounter, 0);
  EXPECT_EQ(liveBrushes(), 0);
  // Moving again arms the next bake, so the stop that follows adds exactly one.
  drive(0.5, 1);
  EXPECT_GT(liveBrushes(), 0);
  drive(0.2, 0.1);
  EXPECT_EQ(bakes(), before + 2);
}

TEST_F(TexturePainterTest, StampsPressTheCanvasAndTheBakeKeepsThemInEightBits) {
  build();
  drive(1, 0);
  drive(1.5, 1);
  // The left front wheel's path, x = -1 on A: u = 0.4, v from about 0.45 on.
  auto texel = [](const Texture& t, float u, float v) {
    return t.getPixel(static_cast<int>(u * static_cast<float>(t.width())),
                      static_cast<int>(v * static_cast<float>(t.height())));
  };
  // The wheel starts at z = -0.5 and rolls 1.5 m, ending near z = 1.0, which is v = 0.6 on A. The
  // spot read is therefore the fresh end of the track.
  EXPECT_GT(texel(canvasTexture_, 0.4f, 0.6f).r, 0.3f);
  EXPECT_EQ(texel(canvasTexture_, 0.5f, 0.6f).r, 0);  // between the wheels
  EXPECT_EQ(materialOf(*a).getTexture(material_property::kHeightMap), &canvasTexture_);
  EXPECT_EQ(materialOf(*a).getTexture(material_property::kOcclusionMap), &canvasTexture_);
  painter->SaveTexture();
  // Bound after the bake, so it refers to the texture that the bake has just filled.
  const Texture& baked = *painter->_text;
  ASSERT_EQ(baked.width(), TexturePainter::kBakeSide);
  ASSERT_EQ(baked.height(), TexturePainter::kBakeSide);
  EXPECT_FALSE(baked.isFloat());
  EXPECT_EQ(baked.mipCount(), 1);
  for (float u : {0.4f, 0.5f, 0.6f}) {
    const Color c = texel(baked, u, 0.6f);
    // Allows for a change of size and for rounding to 8 bits.
    EXPECT_NEAR(c.r, texel(canvasTexture_, u, 0.6f).r, 0.05f) << u;
    // A value stored in 8 bits is a whole number of 255ths, so multiplying must give an integer. A
    // bake kept in floats would show fractions.
    EXPECT_EQ(c.r * 255, std::round(c.r * 255)) << u;
    EXPECT_EQ(c.a, 1);
  }
  // The canvas now starts from the bake: the same picture without a brush in play.
  runFrames(1, kDt);
  EXPECT_NEAR(texel(canvasTexture_, 0.4f, 0.6f).r, texel(baked, 0.4f, 0.6f).r, 0.05f);
}

TEST_F(TexturePainterTest, CrossingToBBakesAAndTouchingAWithinFiveSecondsDoesNotSwitchBack) {
  build();
  drive(1, 0);
  // From z = -2 the truck comes to 4, with its front wheels at 5.5 and its rear ones at 2.5. The
  // front reached B at 2.75 s, so the change is about 0.25 s old when the drive ends.
  drive(3, 2);  // the front wheels are on B, the rear ones still on A
  ASSERT_EQ(painter->target.get(), b);
  EXPECT_EQ(painter->LastTarget.get(), a);
  const Texture* aMap = materialOf(*a).getTexture(material_property::kHeightMap);
  ASSERT_NE(aMap, nullptr);
  // The surface left behind must not go on showing the live canvas, or tracks made on B would
  // appear on A as well.
  EXPECT_NE(aMap, &canvasTexture_);
  EXPECT_EQ(aMap, materialOf(*a).getTexture(material_property::kOcclusionMap));
  EXPECT_EQ(aMap->width(), TexturePainter::kBakeSide);
  float deepest = 0;
  for (const Color& c : aMap->pixels()) deepest = std::max(deepest, c.r);
  EXPECT_GT(deepest, 0.3f) << "A keeps its tracks";
  EXPECT_EQ(materialOf(*b).getTexture(material_property::kHeightMap), &canvasTexture_);

  // The rear wheels end at z = 3.7, still on A. About 4.25 s have passed since the change, under
  // the five that hold the target.
  drive(4, 0.3);  // the rear wheels keep touching A
  EXPECT_EQ(painter->target.get(), b);
  // Brings the time to about 5.75 s with the rear wheels at 4.15, so the next touch on A may
  // switch back.
  drive(1.5, 0.3);  // more than 5 s since the change
  EXPECT_EQ(painter->target.get(), a);
  EXPECT_EQ(painter->LastTarget.get(), b);
  EXPECT_EQ(materialOf(*a).getTexture(material_property::kHeightMap), &canvasTexture_);
  // The roles are now swapped: B gets the newest bake and A the live canvas.
  EXPECT_EQ(materialOf(*b).getTexture(material_property::kHeightMap), painter->_text.get());
}

TEST_F(TexturePainterTest, TheBakeComesAtTheCountOfEachModeAndSamplesWithoutAHitCount) {
  struct Case {
    bool rutin;
    bool hits;
    int framesToBake;  // from 497 counted, one wheel sampled a frame
  };
  // From 497, two frames bring 499 samples and three bring 500, so the two modes differ by one in
  // when they bake. The cases without hits must give the same numbers, as samples count whether or
  // not they meet snow.
  for (Case c : {Case{true, true, 2}, Case{true, false, 2}, Case{false, true, 3}, Case{false, false, 3}}) {
    SCOPED_TRACE(std::string(c.rutin ? "routine" : "direct") + (c.hits ? ", hits" : ", no hits"));
    restartEngine();
    SetUp();
    build();
    // With four wheels the count would jump by four a frame and hide the difference of one.
    painter->Wheels.resize(1);
    painter->rutin = c.rutin;
    // An empty mask, so that the wheels' casts meet nothing.
    if (!c.hits) painter->_lm = 0;
    drive(1, 0);
    drive(0.5, 1);
    const int before = bakes();
    // Set while the truck is already moving, so the bake that follows is due to the count and not
    // to coming to rest.
    painter->brushCounter = 497;
    int frames = 0;
    // Stops after ten frames, so a bake that never comes fails the check instead of hanging the
    // test.
    while (bakes() == before && frames < 10) {
      drive(kDt, 1);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToBake);
    EXPECT_EQ(painter->brushCounter, 0);
  }
}

TEST_F(TexturePainterTest, RoutineModeUsesThePoolInOrder) {
  build();
  painter->rutin = true;
  drive(1, 0);
  drive(0.5, 1);
  ASSERT_EQ(painter->brushBox.size(), static_cast<std::size_t>(TexturePainter::kPoolSize));
  const int used = painter->brushCounter;
  // 25 frames with four wheels can give at most 100 stamps; more than 40 shows that all this comes
  // from steady driving and not from a few first touches.
  ASSERT_GT(used, 40);
  // Brushes in use must fill the pool from the front without holes, so the counter doubles as the
  // index of the next one.
  for (int i = 0; i < used; ++i) EXPECT_TRUE(painter->brushBox[static_cast<std::size_t>(i)]->activeSelf()) << i;
  EXPECT_FALSE(painter->brushBox[static_cast<std::size_t>(used) + 1]->activeSelf());
  EXPECT_EQ(liveBrushes(), used);  // nothing made outside the pool while driving
}

TEST_F(TexturePainterTest, NoStampsAndNoCursorsWhileTheBakesPauseRuns) {
  for (bool rutin : {false, true}) {
    SCOPED_TRACE(rutin ? "routine" : "direct");
    restartEngine();
    SetUp();
    build();
    painter->rutin = rutin;
    drive(1, 0);
    drive(0.5, 1);
    // Four cursors from the one in build(). This also makes sure that there is something for the
    // pause to hide.
    ASSERT_EQ(painter->brushCursor.size(), 4u);
    for (const auto& c : painter->brushCursor) ASSERT_TRUE(c->activeSelf());
    // Set by hand because the bake is called directly here. The painter itself must clear it when
    // the pause ends, which is checked further down.
    painter->saving = true;
    painter->SaveTexture();
    for (int i = 0; i < 4; ++i) {  // 0.08 s
      drive(kDt, 1);
      EXPECT_EQ(liveBrushes(), 0) << i;
      for (const auto& c : painter->brushCursor) EXPECT_FALSE(c->activeSelf()) << i;
    }
    // Five frames more, 0.18 s in all, so the pause has to end somewhere between 0.08 s and that.
    drive(0.1, 1);
    EXPECT_FALSE(painter->saving);
    EXPECT_GT(liveBrushes(), 0);
    for (const auto& c : painter->brushCursor) EXPECT_TRUE(c->activeSelf());
  }
}

TEST_F(TexturePainterTest, ReversingTurnsStampsAndCursorsHalfATurn) {
  build();
  // Turned before any driving; drive() follows the truck's forward direction, so it moves along
  // the new heading.
  painter->Car->setRotation(Quat::euler(0, 30, 0));
  // Starts with z = 0, so the 30 found later must have come from the heading. A turn about the
  // upright axis in the world becomes one about z on the canvas, which faces its camera along z.
  painter->cursorRot = {10, 20, 0};
  drive(1, 0);
  // A function and not a stored value, as the newest stamp is the container's last child at the
  // time of asking.
  auto newest = [&] { return container->transform().children().back()->localEulerAngles(); };
  drive(0.5, 1);
  EXPECT_NEAR(painter->cursorRot.z, 30, 0.5f);
  EXPECT_NEAR(newest().z, 30, 0.5f);
  EXPECT_NEAR(painter->brushCursor[0]->transform().eulerAngles().z, 30, 0.5f);
  // The heading stays at 30 and only the direction of travel turns round, so half a turn is added:
  // 30 + 180 = 210.
  drive(1, -1);
  EXPECT_NEAR(painter->cursorRot.z, 210, 0.5f);
  EXPECT_NEAR(newest().z, 210, 0.5f);
  EXPECT_NEAR(painter->brushCursor[0]->transform().eulerAngles().z, 210, 0.5f);
}

TEST_F(TexturePainterTest, TheWalkerLeavesFootprintsWhileTheVehicleStands) {
  for (bool rutin : {false, true}) {
    SCOPED_TRACE(rutin ? "routine" : "direct");
    restartEngine();
    SetUp();
    build();
    painter->rutin = rutin;
    SceneObject& walker = scene().createObject("Player");
    walker.transform().setPosition({3, 0.05f, 2});
    walker.transform().setLocalEulerAngles({0, 40, 0});
    auto& feet = walker.addComponent<CharacterController>();
    // The boarding controller only names the walker here.
    auto& boarding = scene().createObject("GameEngine").addComponent<ToggleCarPlayer>();
    // Switched off so that it does not act on the walker or the truck; the painter still reads
    // `Player` from it.
    boarding.setEnabled(false);
    boarding.Player = &walker;
    drive(1, 0);
    ASSERT_EQ(painter->Player.get(), &walker);
    // The four wheels and one more entry for the walker, who is sampled in the same way.
    ASSERT_EQ(painter->Wheels.size(), 5u);
    for (int i = 0; i < 25; ++i) {
      // Pressed to the ground before each frame, so the controller reports contact while the truck
      // stands.
      feet.move({0, -0.05f, 0});
      drive(kDt, 0);
    }
    ASSERT_TRUE(feet.isGrounded());
    // At most 25 prints fit in the 25 frames. The truck is at rest, so they cannot be its own.
    EXPECT_GT(liveBrushes(), 10);
    const Transform& newest = *container->transform().children().back();
    // At the walker's spot on A: x = 3, z = 2 is (0.8, 0.7) of A, (0.3, 0.2) from the canvas centre.
    EXPECT_NEAR(newest.localPosition().x, 0.3f, 0.01f);
    EXPECT_NEAR(newest.localPosition().y, 0.2f, 0.01f);
    if (rutin) {
      // A heading of 40 degrees turned the other way is -40, read back as 360 - 40 = 320.
      EXPECT_NEAR(newest.localEulerAngles().z, 320, 0.5f);  // turned against the walker's heading
    }
  }
}

/// Runs the test in `dir` as the working directory, and goes back after.
class InWorkingDirectory {
 public:
  // The old directory is read in the initialiser, before the change. The working directory belongs
  // to the whole process, so other code in it sees the change as well.
  explicit InWorkingDirectory(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Runs when the test's scope ends, even if a fatal check leaves it early, so later tests do not
  // start in a folder that is about to go.
  ~InWorkingDirectory() { std::filesystem::current_path(before_); }
  // A copy would put the directory back a second time, at a moment nobody chose.
  InWorkingDirectory(const InWorkingDirectory&) = delete;
  InWorkingDirectory& operator=(const InWorkingDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

TEST_F(TexturePainterTest, TheExportGoesToAFolderUnderTheWorkingDirectoryAndAFailedWriteIsLogged) {
  EXPECT_EQ(TexturePainter::exportPath("/home/p/game"),
            std::filesystem::path("/home/p/game/UserCanvas/CanvasTexture.png"));
  build();
  Texture picture("Picture", 8, 4, Color{1, 0, 0, 1});
  const InWorkingDirectory here(dir.path());
  for (int round = 0; round < 2; ++round) {  // the second finds the folder there
    // Any count above zero will do: it makes the reset by the export visible in both rounds.
    painter->brushCounter = 17;
    painter->SaveTextureToFile(picture);
    // The outcome is looked at after two frames, not right after the call.
    runFrames(2, kDt);
    EXPECT_EQ(painter->brushCounter, 0);
    const std::filesystem::path file = dir.path() / "UserCanvas" / "CanvasTexture.png";
    std::ifstream in(file, std::ios::binary);
    // Filled with zeros, so a missing or short file fails the comparison. In a PNG the three
    // letters follow one leading byte, hence the offset of 1.
    char head[8] = {};
    in.read(head, 8);
    EXPECT_EQ(std::string(head + 1, 3), "PNG") << file;
    EXPECT_TRUE(logHas("<color=orange>Saved Successfully!</color>" + (dir.path() / "UserCanvas").string() +
                       "/CanvasTexture.png"));
  }
  std::filesystem::remove_all(dir.path() / "UserCanvas");
  // An ordinary file now has the folder's name, so the folder cannot be made and the export must
  // report it.
  std::ofstream(dir.path() / "UserCanvas") << "in the way";
  painter->SaveTextureToFile(picture);
  runFrames(2, kDt);
  EXPECT_TRUE(logHas("canvas export: cannot make " + (dir.path() / "UserCanvas").string()));
}

}  // namespace
}  // namespace snow::test
