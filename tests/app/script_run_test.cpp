// Scripts run against an engine: paths naming a component class, steps added by a
// subsystem, and the scenes a run reports.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "app/builtin_steps.h"
#include "app/headless_runner.h"
#include "app/script.h"
#include "platform/asset.h"
#include "platform/asset_type.h"
#include "platform/input.h"
#include "platform/time.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

class Marker : public Component {};
class OtherMarker : public Component {};
/// Shows its first child once `frames` frames have run (counted whatever the time scale).
class Opener : public Component {
 public:
  int frames = 30;
  void onFrame() override {
    if (--frames == 0) transform().child(0)->sceneObject().setActive(true);
  }
};

// An asset kind a subsystem adds; scripts print it as they print the engine's kinds.
class Banner : public Asset {
 public:
  using Asset::Asset;
  std::string text;
  static void describe(ClassBuilder<Banner>& b) { b.field("text", &Banner::text); }
};

class ScriptRunTest : public test::EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    r.assets().add<Banner>("Banner", "banners", "banner");
    r.add<Marker>("Marker");
    r.add<OtherMarker>("OtherMarker");
    r.add<Opener>("Opener");
  }
  void SetUp() override {
    EngineFixture::SetUp();
    registerBuiltInSteps(steps);
    runner = std::make_unique<HeadlessRunner>(*engine, 1.0f / 60, out);
  }
  /// Parses and runs `text`; the runner's error, or "" when every step held.
  std::string run(const std::string& text) {
    const ScriptParse parsed = parseScript(text, "t.script", steps);
    if (!parsed.ok()) return parsed.errors.front();
    return runner->runScript(parsed.script) ? "" : runner->error();
  }
  SceneObject& make(const std::string& name, SceneObject* parent = nullptr) {
    return scene().createObject(name, parent);
  }

  ScriptStepRegistry steps;
  std::ostringstream out;
  std::unique_ptr<HeadlessRunner> runner;
};

TEST_F(ScriptRunTest, ClassPathFindsTheFirstActiveCarrierInSceneOrderElseAnInactiveOne) {
  SceneObject& hidden = make("Hidden");
  hidden.addComponent<Marker>();
  hidden.addComponent<OtherMarker>();
  hidden.setActive(false);
  SceneObject& parent = make("Parent");
  SceneObject& later = make("Later");
  later.addComponent<Marker>();
  // Created after "Later" but listed before it: its parent comes first in the scene.
  SceneObject& child = make("Child", &parent);
  child.addComponent<Marker>();
  make("Grandchild", &child);
  runFrames(1);

  EXPECT_EQ(run("print @Marker SceneObject name"), "");
  EXPECT_EQ(run("print @OtherMarker SceneObject name"), "");
  EXPECT_EQ(run("print @Marker/Grandchild SceneObject name"), "");
  EXPECT_EQ(out.str(),
            "@Marker SceneObject name = Child\n"
            "@OtherMarker SceneObject name = Hidden\n"
            "@Marker/Grandchild SceneObject name = Grandchild\n");
  EXPECT_EQ(run("expect-active @Marker\nexpect-inactive @OtherMarker"), "");

  child.setActive(false);
  later.setActive(false);
  EXPECT_EQ(run("expect @Marker SceneObject name = Hidden"), "");
}

TEST_F(ScriptRunTest, ClassPathErrorsSayWhatIsMissing) {
  make("Plain");
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"expect-active @Marker", "line 1: expect-active: no object carries a Marker in scene \"Test\""},
      {"tap @Nothing", "line 1: tap: no component class \"Nothing\" (in \"@Nothing\")"},
      {"expect-active Plain/Missing", "line 1: expect-active: no object \"Plain/Missing\" in scene \"Test\""},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.line), c.error);
  make("Holder").addComponent<Marker>();
  EXPECT_EQ(run("expect-active @Marker/Missing"),
            "line 1: expect-active: no object \"@Marker/Missing\" in scene \"Test\"");
}

TEST_F(ScriptRunTest, PrintAssetKnowsTheKindsASubsystemAdds) {
  engine->assets().add<Banner>("Top").text = "Snow ahead";
  EXPECT_EQ(run("print-asset Banner Top text\nprint-asset Banner Top"), "");
  EXPECT_EQ(out.str(), "Banner Top text = Snow ahead\nBanner Top = {text: Snow ahead}\n");
  EXPECT_EQ(run("print-asset Banner Bottom"), "line 1: print-asset: no banner named \"Bottom\"");
  EXPECT_EQ(run("print-asset Baner Top"),
            "line 1: print-asset: no asset kind \"Baner\" (one of Sprite, AudioClip, VolumeProfile, "
            "RenderPipelineAsset, VideoClip, Texture, Material, Mesh, Banner)");
}

TEST_F(ScriptRunTest, ASubsystemAddsAStepThatScriptsThenUse) {
  int honks = 0;
  steps.add(
      {"honk", "honk TIMES", 1, 1, {}, [&honks](const std::vector<std::string>& a, std::string& error) -> ScriptAction {
         const auto n = parseWholeNumber(a[0]);
         if (!n || *n < 1) {
           error = "honk needs a count >= 1";
           return {};
         }
         return [&honks, n = *n](ScriptRun& r) {
           honks += static_cast<int>(n);
           r.frame();
           return honks < 10 || r.fail("too many honks");
         };
       }});
  EXPECT_THROW(steps.add({"honk", "honk", 0, 0, {}, {}}), std::logic_error);
  EXPECT_EQ(run("honk 0"), "t.script:1: honk needs a count >= 1");
  EXPECT_EQ(run("honk 2\nframes 3\nhonk 3"), "");
  EXPECT_EQ(honks, 5);
  EXPECT_EQ(engine->time().frameCount(), 5);
  EXPECT_EQ(run("honk 5"), "line 1: honk: too many honks");
}

TEST_F(ScriptRunTest, FramesAndSecondsRunAtTheFrameTimeAndKeysReachTheInput) {
  EXPECT_EQ(run("frames 3\nseconds 0.5"), "");
  EXPECT_EQ(engine->time().frameCount(), 33);
  EXPECT_EQ(run("key Space"), "");
  EXPECT_EQ(engine->time().frameCount(), 35);
  EXPECT_FALSE(engine->input().key("Space"));
  EXPECT_EQ(out.str(), "scene: Test\n");
}

// Typed into real-time play, a step's frames keep to the wall clock, so a download thread sees
// as much time pass as the game does; a script run goes as fast as it can.
TEST_F(ScriptRunTest, PacedFramesKeepToTheWallClock) {
  using Clock = std::chrono::steady_clock;
  runner = std::make_unique<HeadlessRunner>(*engine, 0.05f, out);
  runner->paceToWallClock(true);
  const auto start = Clock::now();
  EXPECT_EQ(run("frames 5\nseconds 0.25"), "");
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  // Ten frames 50 ms apart: the first goes at once, each later one waits for its turn.
  EXPECT_GE(took, 9 * 0.05 - 0.001);
  EXPECT_EQ(engine->time().frameCount(), 10);
}

TEST_F(ScriptRunTest, UntilRunsFramesTillTheCheckHoldsOnRealTimeAndNamesWhatItSawWhenItRunsOut) {
  SceneObject& gate = make("Gate");
  gate.addComponent<Opener>();
  make("Door", &gate).setActive(false);
  // Game time stands still (a results screen): the wait is on real time, so it still ends.
  engine->time().setTimeScale(0);
  EXPECT_EQ(run("until Gate/Door SceneObject active = true 5"), "");
  EXPECT_NEAR(static_cast<double>(engine->time().frameCount()), 30, 1);
  const std::int64_t before = engine->time().frameCount();
  EXPECT_EQ(run("until Gate/Door SceneObject name = Window 0.5"),
            "line 1: until: SceneObject name is Door, not = Window after 0.5 s");
  EXPECT_NEAR(static_cast<double>(engine->time().frameCount() - before), 30, 1);
  EXPECT_EQ(run("until Gate/Window SceneObject active = true 0.1"),
            "line 1: until: no object \"Gate/Window\" in scene \"Test\" after 0.1 s");
}

}  // namespace
}  // namespace snow
