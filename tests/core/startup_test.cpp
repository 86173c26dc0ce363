// Start-up: first-run settings by processor class and screen height, later launches, routing.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>

#include "core/BundleDownloader.h"
#include "core/core_components.h"
#include "core/prefs_store.h"
#include "core/timer_stamp.h"
#include "platform/asset_pack_delivery.h"
#include "platform/audio/audio_mixer.h"
#include "platform/device_info.h"
#include "platform/render_settings.h"
#include "platform/wall_clock.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_pack.h"

namespace snow::test {
namespace {

// Runs the start-up component against a save that outlives engine restarts, to compare a first
// launch with later ones. launch() builds the start-up scene and runs its first frame, in which
// settings are stored or read back and applied; a frame later the pack arrives and the route picks
// the course or the garage through "Load". Tests steer this through the device's figures, the
// saved keys and the fixture's pack switches. Device figures must be set after a restart and
// before launch(), and edits to the save are followed by endFrame() before the engine is
// restarted.
class StartupTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerCoreComponents(r); }
  // Without a lasting save, each restart would look like a fresh install and the later-launch
  // tests would prove nothing.
  bool persistent() const override { return true; }
  void SetUp() override {
    EngineFixture::SetUp();
    // Both effects start inactive, so finding one active later means that start-up switched it on.
    profile.effects = {{"ColorLookup", false, {}, ""}, {"DepthOfField", false, {}, "Gaussian"}};
  }
  void prepare() override {
    // A new process starts from the content's values again.
    pipeline.shadowDistance = 50;
    pipeline.renderScale = 1;
    for (auto& e : profile.effects) e.active = false;
    // The source captures the fixture and reads its switches when a pack is asked for, so a test
    // can change them between launches. A null result together with an error entry stands for a
    // failed delivery.
    engine->assetPacks().setSource([this](const std::string& name,
                                          std::vector<ContentError>& errors) -> std::unique_ptr<ContentPack> {
      if (!packAvailable) {
        errors.push_back({"pack.json", "", "", "broken"});
        return nullptr;
      }
      auto p =
          std::make_unique<FakePack>(name, std::vector<std::string>{"Startup", "Loading", "TutorialScene", "Garage"});
      // An empty missingScene matches none of these names, so the full set is added by default.
      // Level is outside the build order and not on the start-up route, which makes it the
      // harmless scene to break.
      for (const char* scene : {"Loading", "TutorialScene", "Garage", "Level"})
        if (scene != missingScene) p->scene(scene);
      if (!invalidScene.empty()) p->invalid(invalidScene);
      return p;
    });
    // A fixed clock, in microseconds, lets the saved Timer stamp be compared exactly.
    engine->wallClock().fixAt(1'798'000'000'000'000);  // 2026-12-23
  }

  /// Quits and starts the application again.
  BundleDownloader& relaunch() {
    restartEngine();
    return launch();
  }
  /// A start-up scene like the real one: the downloader and its bar and caption.
  BundleDownloader& launch() {
    Scene& s = engine->scenes().startEmpty("Startup");
    SceneObject& o = s.createObject("BundleDownloader");
    // Kept inactive until the fields are set, so that the first frame finds the profile, the
    // pipeline asset and the bar.
    o.setActive(false);
    auto& b = o.addComponent<BundleDownloader>();
    b.volumeProfile = &profile;
    b.rpasset = &pipeline;
    b.percentT = &s.createObject("Caption", nullptr, true).addComponent<Text>();
    b.percentFill = &s.createObject("Bar", nullptr, true).addComponent<Image>();
    b.textList = {"one", "two"};
    o.setActive(true);
    // Ends before the pack arrives: settings are done, but "Load" and the scene change need a
    // further frame.
    runFrames(1);  // the first frame
    return b;
  }
  PrefsStore& prefs() { return engine->prefs(); }

  VolumeProfile profile{"GlobalVolume"};
  RenderPipelineAsset pipeline{"Default"};
  // False makes delivery fail, which also serves tests that want to stay on the start-up screen
  // without being routed away.
  bool packAvailable = true;
  std::string invalidScene, missingScene;  // a scene of the pack that fails its check, or is not there
};

// One processor speed with its expected results. The fields up to qlimit are what the save must
// hold; those ending in Now are what is in force during that first launch, and the two can differ:
// at 2000 MHz the saved shadow distance is 10 while 16 is applied.
struct ClassCase {
  int mhz;
  int lut, shadow, bloom, aa;
  float sdistance, lod, preset;
  int snow, qlimit;
  bool lutNow, dofNow;
  float shadowNow, lodNow;
};

class FirstRunByProcessor : public StartupTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(FirstRunByProcessor, StoresAndAppliesTheClassValues) {
  const ClassCase& c = GetParam();
  // Set before launch(), because the first frame chooses the class from it.
  engine->device().cpuMhz = c.mhz;
  launch();
  PrefsStore& p = prefs();
  EXPECT_EQ(keys::Lut.get(p), c.lut);
  EXPECT_EQ(keys::Shadow.get(p), c.shadow);
  EXPECT_EQ(keys::Bloom.get(p), c.bloom);
  EXPECT_EQ(keys::Aa.get(p), c.aa);
  EXPECT_FLOAT_EQ(keys::ShadowDistance.get(p), c.sdistance);
  EXPECT_FLOAT_EQ(keys::Lod.get(p), c.lod);
  EXPECT_FLOAT_EQ(keys::Preset.get(p), c.preset);
  EXPECT_EQ(keys::Snow.get(p), c.snow);
  EXPECT_EQ(keys::QualityLimit.get(p), c.qlimit);
  EXPECT_EQ(profile.find("ColorLookup")->active, c.lutNow);
  EXPECT_EQ(profile.find("DepthOfField")->active, c.dofNow);
  EXPECT_FLOAT_EQ(pipeline.shadowDistance, c.shadowNow);
  EXPECT_FLOAT_EQ(engine->render().lodBias, c.lodNow);
  // And nothing else: what the first start wrote is what the key table says a fresh install holds.
  EXPECT_EQ(freshInstallProblems(p), std::vector<std::string>{});
}

// The speeds sit on both sides of each class limit: 1999 and 2000, then 2499 and 2500. A speed of
// 0 falls into the lowest class.
INSTANTIATE_TEST_SUITE_P(Classes, FirstRunByProcessor,
                         ::testing::Values(ClassCase{0, 0, 0, 0, 1, 10, 0.35f, 0, 0, 1, false, false, 10, 0.4f},
                                           ClassCase{1999, 0, 0, 0, 1, 10, 0.35f, 0, 0, 1, false, false, 10, 0.4f},
                                           ClassCase{2000, 0, 1, 0, 0, 10, 0.35f, 3, 1, 2, true, false, 16, 0.5f},
                                           ClassCase{2499, 0, 1, 0, 0, 10, 0.35f, 3, 1, 2, true, false, 16, 0.5f},
                                           ClassCase{2500, 1, 1, 1, 1, 15, 0.6f, 4, 1, 3, true, true, 20, 0.5f}));

TEST_F(StartupTest, RenderScaleFollowsTheScreenHeight) {
  struct Case {
    int height;
    float stored, applied;
  };
  // The limit lies between 729 and 730 pixels. Below it the saved and applied scales differ, 0.4
  // against 0.5; from 730 up both are 0.33.
  for (Case c : {Case{729, 0.4f, 0.5f}, Case{730, 0.33f, 0.33f}, Case{1080, 0.33f, 0.33f}}) {
    // Removing this key makes the next launch count as a first run again, though the rest of the
    // save remains.
    prefs().deleteKey("OpenedOnceNew");
    prefs().endFrame();
    restartEngine();
    engine->device().screenHeight = c.height;
    launch();
    EXPECT_FLOAT_EQ(keys::RenderScale.get(prefs()), c.stored) << c.height;
    EXPECT_FLOAT_EQ(pipeline.renderScale, c.applied) << c.height;
  }
}

TEST_F(StartupTest, AFreshInstallWritesTheFirstRunBlockAndRoutesToTheCourse) {
  launch();
  PrefsStore& p = prefs();
  // Seven tanks, numbered 0 to 6, start full; the check on number 7 guards the upper end.
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(keys::fuel(i).get(p), 100.0f) << i;
  EXPECT_FALSE(keys::fuel(7).exists(p));
  EXPECT_EQ(keys::TextureQuality.get(p), 2);
  EXPECT_EQ(engine->render().textureLimit, 2);
  EXPECT_FLOAT_EQ(keys::Audio.get(p), 1.0f);
  EXPECT_EQ(keys::Steer.get(p), 0);
  EXPECT_EQ(keys::StartVehicle.get(p), 0);
  EXPECT_EQ(keys::OpenedOnceNew.get(p), 1);
  auto stamp = parseTimerStamp(keys::Timer.get(p));
  ASSERT_TRUE(stamp);
  // One frame of 1/60 s is 16,666 whole microseconds, so the stamp is taken after the clock has
  // advanced for that frame.
  EXPECT_EQ(*stamp, 1'798'000'000'000'000 + 16'666);  // the clock moved on by the first frame
  EXPECT_EQ(engine->time().targetFrameRate(), 60);
  runFrames(1);  // the pack arrives; routing
  // The key was absent until now: routing to the course also writes the 1.
  EXPECT_EQ(keys::TutoOrLoad.get(p), 1);
  EXPECT_EQ(keys::Load.get(p), "TutorialScene");
  EXPECT_TRUE(logHas("InıtilazieGarageScene"));
  EXPECT_TRUE(logHas("garage/assets/assetpack/garage"));
  EXPECT_EQ(engine->scene().name(), "Loading");
}

TEST_F(StartupTest, OnAMiddleClassDeviceOnlyTheFirstLaunchShowsItsExtras) {
  engine->device().cpuMhz = 2200;
  launch();
  EXPECT_TRUE(profile.find("ColorLookup")->active);
  EXPECT_FLOAT_EQ(pipeline.shadowDistance, 16);
  restartEngine();
  // The restart brings a new engine, so the speed is given again. The class stays the same, which
  // leaves the launch count as the cause of the difference.
  engine->device().cpuMhz = 2200;
  launch();
  // This launch applies what was saved, Lut 0 and distance 10, instead of the first launch's 16
  // and active ColorLookup.
  EXPECT_FALSE(profile.find("ColorLookup")->active);
  EXPECT_FLOAT_EQ(pipeline.shadowDistance, 10);
}

TEST_F(StartupTest, ALaterLaunchAppliesTheStoredSettingsAndWritesNothingBeforeRouting) {
  launch();
  runFrames(1);
  // Values no first run would write: any write before routing would show.
  PrefsStore& p = prefs();
  keys::Audio.set(p, 0.25f);
  // Neither 0 nor 1, so it shows both that the number survives untouched and that a nonzero value
  // switches ColorLookup on.
  keys::Lut.set(p, 7);
  keys::Bloom.set(p, 0);
  keys::ShadowDistance.set(p, 33);
  keys::RenderScale.set(p, 0.7f);
  keys::Lod.set(p, 0.9f);
  keys::TextureQuality.set(p, 1);
  keys::fuel(3).set(p, 42.5f);
  keys::Timer.set(p, "-8584000000000000000");
  keys::TutoOrLoad.set(p, 0);
  // With "Load" gone, a route taken by mistake would add it back and change the list of keys
  // compared below.
  keys::Load.erase(p);
  std::vector<std::string> before = p.keys();

  packAvailable = false;  // the route never comes: only the start-up sequence runs
  p.endFrame();
  relaunch();
  // The store is fetched anew because p belongs to the engine from before the restart.
  PrefsStore& p2 = prefs();
  EXPECT_EQ(p2.keys(), before);
  EXPECT_FLOAT_EQ(keys::Audio.get(p2), 0.25f);
  EXPECT_FLOAT_EQ(keys::fuel(3).get(p2), 42.5f);
  EXPECT_EQ(keys::Timer.get(p2), "-8584000000000000000");
  EXPECT_FLOAT_EQ(AudioMixer::of(*engine).masterVolume(), 0.25f);
  EXPECT_TRUE(profile.find("ColorLookup")->active);
  EXPECT_FALSE(profile.find("DepthOfField")->active);
  EXPECT_FLOAT_EQ(pipeline.shadowDistance, 33);
  EXPECT_FLOAT_EQ(pipeline.renderScale, 0.7f);
  EXPECT_FLOAT_EQ(engine->render().lodBias, 0.9f);
  EXPECT_EQ(engine->render().textureLimit, 1);
}

// Absent or 1: the course, and 1 from then on; any other value: the garage, and the value stays.
TEST_F(StartupTest, TheRouteDependsOnlyOnTutoOrLoad) {
  struct Case {
    std::optional<int> stored;  // nullopt: absent
    const char* load;
    int after;
  };
  // The values around 0 and 1, plus the smallest int, show that the rule tests for 1 or absence
  // and not for nonzero or positive.
  for (Case c : {Case{std::nullopt, "TutorialScene", 1}, Case{1, "TutorialScene", 1}, Case{0, "Garage", 0},
                 Case{2, "Garage", 2}, Case{-1, "Garage", -1}, Case{INT_MIN, "Garage", INT_MIN}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    prefs().deleteKey("TutoOrLoad");
    // Written by name as a raw int, so that values such as 2 or INT_MIN reach the save unaltered.
    if (c.stored) prefs().setInt("TutoOrLoad", *c.stored);  // as the file holds it
    prefs().endFrame();
    relaunch();
    runFrames(1);
    EXPECT_EQ(keys::Load.get(prefs()), c.load);
    EXPECT_EQ(engine->scene().name(), "Loading");
    EXPECT_EQ(prefs().getInt("TutoOrLoad"), c.after);
    EXPECT_FALSE(logHas("\"TutoOrLoad\""));  // a value the rule reads, not a damaged one
  }
}

TEST_F(StartupTest, AFailedDeliveryLogsItsErrorAndStays) {
  packAvailable = false;
  launch();
  // Routing normally takes one frame after launch(), so three are enough to show that it does not
  // come.
  runFrames(3);
  EXPECT_EQ(engine->scene().name(), "Startup");
  EXPECT_TRUE(logHas("ContentInvalid"));
  EXPECT_FALSE(keys::Load.exists(prefs()));
  EXPECT_FALSE(logHas("InıtilazieGarageScene"));
}

// A pack the route would dead-end in is refused at delivery, whichever way the route goes; a
// broken scene the route does not open is refused only when it is asked for.
TEST_F(StartupTest, APackWhoseScenesTheRouteOpensCannotBeBuiltIsRefused) {
  // Each row runs with both routes. A broken Garage is refused even when the course is next, and a
  // broken TutorialScene even when the garage is next; a broken Level does not stop delivery.
  struct Case {
    const char* invalid;
    const char* missing;
    bool delivered;
  };
  for (Case c : {Case{"Loading", "", false}, Case{"TutorialScene", "", false}, Case{"Garage", "", false},
                 Case{"", "Garage", false}, Case{"Level", "", true}})
    for (int route : {1, 0}) {
      SCOPED_TRACE(std::string(c.invalid) + c.missing + (route ? ", to the course" : ", to the garage"));
      invalidScene = c.invalid;
      missingScene = c.missing;
      keys::TutoOrLoad.set(prefs(), route);
      prefs().endFrame();
      relaunch();
      runFrames(3);
      EXPECT_EQ(engine->scene().name(), c.delivered ? "Loading" : "Startup");
      // The delivered rows come after refused ones, so this check depends on the log starting
      // empty with each relaunch.
      EXPECT_EQ(logHas("ContentInvalid"), !c.delivered);
      EXPECT_EQ(engine->scenes().hasPack("garage"), c.delivered);
      if (*c.invalid && !c.delivered) {
        EXPECT_TRUE(logHas(std::string("  ") + c.invalid + ".json: made invalid by the test"));
      }
      if (*c.missing) {
        EXPECT_TRUE(logHas("  garage/pack.json: scenes: no scene \"Garage\", which the game opens next"));
      }
    }
}

TEST_F(StartupTest, AProfileWithoutAnEffectEndsStartUpThere) {
  for (const char* missing : {"ColorLookup", "DepthOfField"}) {
    prefs().deleteKey("OpenedOnceNew");
    prefs().endFrame();
    // The profile keeps just the other effect: with ColorLookup missing it holds DepthOfField, and
    // the reverse.
    profile.effects = {{missing == std::string("ColorLookup") ? "DepthOfField" : "ColorLookup", false, {}, ""}};
    relaunch();
    runFrames(2);
    EXPECT_TRUE(
        logHas(std::string("NullReferenceException in BundleDownloader (BundleDownloader.onFirstFrame): ") + missing));
    // The first-run mark must still be absent after the failure, so the next launch runs the
    // first-run block again instead of trusting a half-written save.
    EXPECT_FALSE(keys::OpenedOnceNew.exists(prefs()));
    EXPECT_FALSE(keys::Load.exists(prefs()));
    EXPECT_EQ(engine->scene().name(), "Startup");
  }
}

/// Every saved key with its value as text.
std::map<std::string, std::string> savedValues(const PrefsStore& p) {
  std::map<std::string, std::string> out;
  for (const std::string& k : p.keys()) {
    // kindOf can be dereferenced because k comes from the store's own list of keys. Floats become
    // text with six decimals, so 0.35 reads "0.350000" and smaller differences do not show.
    switch (*p.kindOf(k)) {
      case PrefsStore::Kind::Int: out[k] = std::to_string(p.getInt(k)); break;
      case PrefsStore::Kind::Float: out[k] = std::to_string(p.getFloat(k)); break;
      case PrefsStore::Kind::String: out[k] = p.getString(k); break;
    }
  }
  return out;
}

TEST_F(StartupTest, ASceneStartedDirectlyFindsTheSaveStartUpWouldHaveMade) {
  // One speed from each processor class, since the stored settings depend on it.
  for (int mhz : {1500, 2200, 3000}) {
    for (auto& k : prefs().keys()) prefs().deleteKey(k);
    prefs().endFrame();
    restartEngine();
    engine->device().cpuMhz = mhz;
    engine->device().screenHeight = 720;
    launch();
    // Taken after the first frame, before routing, so neither "Load" nor "TutoOrLoad" is in it;
    // the direct start is not expected to write them either.
    std::map<std::string, std::string> byStartUp = savedValues(prefs());
    // Cleared within the same engine, so both ways of preparing the save see the same speed and
    // screen height.
    for (auto& k : prefs().keys()) prefs().deleteKey(k);
    saveFirstRunStateIfFresh(*engine);
    std::map<std::string, std::string> direct = savedValues(prefs());
    // The erase count proves that the direct start wrote a Timer; its value is left out of the
    // comparison because it is a moment, not a setting.
    EXPECT_EQ(direct.erase("Timer"), 1u);
    byStartUp.erase("Timer");
    EXPECT_EQ(direct, byStartUp) << mhz;
  }
}

// The first call fills gaps: tank 2 keeps its 5 and the volume its 0.25, while the unset tank 0
// gets 100. It also sets the first-run mark, which makes the second call leave the save alone.
TEST_F(StartupTest, ADirectStartKeepsWhatIsSetAndLeavesAPreparedSaveAlone) {
  keys::fuel(2).set(prefs(), 5.0f);
  keys::Audio.set(prefs(), 0.25f);
  saveFirstRunStateIfFresh(*engine);
  EXPECT_FLOAT_EQ(keys::fuel(2).get(prefs()), 5.0f);
  EXPECT_FLOAT_EQ(keys::Audio.get(prefs()), 0.25f);
  EXPECT_FLOAT_EQ(keys::fuel(0).get(prefs()), 100.0f);
  ASSERT_TRUE(parseTimerStamp(keys::Timer.get(prefs())));
  EXPECT_EQ(keys::OpenedOnceNew.get(prefs()), 1);

  keys::fuel(0).set(prefs(), 0.0f);  // an empty tank of a played save stays empty
  saveFirstRunStateIfFresh(*engine);
  EXPECT_FLOAT_EQ(keys::fuel(0).get(prefs()), 0.0f);
}

TEST_F(StartupTest, TheDecorativeBarCreepsThenJumps) {
  packAvailable = false;  // stay on the start-up screen
  BundleDownloader& b = launch();
  Image& bar = *b.percentFill;
  // Read after launch() has already run a frame, so the checks below measure changes from here and
  // do not assume an empty bar.
  float start = bar.fillAmount();
  float timer = b.texttimer;
  ASSERT_GT(timer, 0);
  runFrames(1, 0.1f);
  // The bar creeps by 0.2 per second, so a frame of 0.1 s adds 0.02, held at 1 when the start was
  // close to full.
  EXPECT_NEAR(bar.fillAmount(), std::min(1.0f, start + 0.02f), 1e-5f);
  EXPECT_NEAR(b.texttimer, timer - 0.1f, 1e-5f);
  runFrames(10, 0.1f);  // past the timer: a caption change
  // Either caption may come up and the bar may jump to different places, so from here on the test
  // checks bounds and not exact values.
  EXPECT_TRUE(b.percentT->text == "one" || b.percentT->text == "two");
  EXPECT_GE(bar.fillAmount(), 0.0f);
  EXPECT_LE(bar.fillAmount(), 1.0f);
  EXPECT_LE(b.texttimer, 0.2f);
}

}  // namespace
}  // namespace snow::test
