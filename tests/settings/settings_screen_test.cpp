// The settings screen on the garage's real content, worked as a finger works it: taps and drags
// through the input script's steps, then the saved keys and what the picture would show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "app/game.h"
#include "app/headless_runner.h"
#include "app/script.h"
#include "core/prefs_store.h"
#include "platform/asset_pack_delivery.h"
#include "platform/audio/audio_mixer.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/post_process_volume.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "settings/Settings.h"
#include "weather/SnowEffectToggle.h"

namespace snow::test {
namespace {

// Opens the garage from a prepared save, works its settings screen through script text, and
// compares three things that must agree: the saved keys, the controls, and the lights, camera,
// effects and render settings behind the picture. A test calls open() before any other helper,
// because the engine, the runner and the screen's component exist only from then on. Script lines
// go through run(), which needs full scene paths, while object(), control() and text() take paths
// below this one. The read-out test is the exception: it calls a static function and opens
// nothing.
constexpr const char* kScreen = "Canvas/Options";

class SettingsScreenTest : public ::testing::Test {
 protected:
  /// The garage with the save that `prepare` writes before it starts, its settings screen open.
  void open(const std::function<void(PrefsStore&)>& prepare = {}) {
    // The last case's runner and engine go first, so no two games (or a runner and a dead
    // engine) ever overlap.
    runner.reset();
    engine.reset();
    EngineConfig cfg;
    cfg.echoLog = false;
    cfg.contentDir = findContentDir();
    engine = makeGameEngine(cfg);
    engine->device().screenWidth = 1280;
    engine->device().screenHeight = 720;
    engine->device().cpuMhz = 2000;
    ASSERT_TRUE(engine->openStore());
    // The save is written between opening the store and starting the scene: earlier there is no
    // open store to write to, later the garage's components would have started without it.
    if (prepare) prepare(engine->prefs());
    // Both packs have to be there before the scene starts; the && chain stops at the first
    // failure, so the garage is never started without its content.
    ASSERT_TRUE(engine->assetPacks().retrieveNow("app") && engine->assetPacks().retrieveNow("garage") &&
                engine->start("Garage"));
    // What start-up applies from the save at launch.
    RenderSettings& r = engine->render();
    r.lodBias = keys::Lod.get(prefs());
    r.textureLimit = keys::TextureQuality.get(prefs());
    r.pipeline->shadowDistance = keys::ShadowDistance.get(prefs());
    r.pipeline->renderScale = keys::RenderScale.get(prefs());
    steps = gameScriptSteps();
    runner = std::make_unique<HeadlessRunner>(*engine, 1.0f / 60, out);
    // Two frames let the scene start before the button is tapped, and three more let the screen
    // get ready, which the check of _self below confirms.
    run("frames 2\ntap Canvas/MainOptions/Button\nframes 3");
    settings = engine->scene().findPath(kScreen)->getComponent<Settings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->_self) << "the screen is not ready three frames after opening";
  }
  /// Runs script steps; fails the test with the runner's account when one does not hold.
  void run(const std::string& text) {
    // The ASSERT_ macros leave by a plain return, so this has to stay a void function, and a
    // failure ends only this call, not the test that made it. Parsing is checked first, so a
    // misspelt step is reported as such and nothing of the script runs.
    const ScriptParse parsed = parseScript(text, "settings.script", steps);
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
    ASSERT_TRUE(runner->runScript(parsed.script)) << runner->error() << "\n" << out.str();
  }
  SceneObject& object(const std::string& path) {
    // A wrong path throws instead of giving null, so the test fails with the path in its message
    // rather than crashing on the dereference.
    SceneObject* o = engine->scene().findPath(std::string(kScreen) + "/" + path);
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  template <class T>
  T& control(const std::string& path) {
    return *object(path).getComponent<T>();
  }
  std::string text(const std::string& path) { return control<Text>(path).text; }
  bool popShown() { return object("NotSupportPop").activeSelf(); }
  PrefsStore& prefs() { return engine->prefs(); }
  Light& sun() { return *engine->scene().findPath("Sun")->getComponent<Light>(); }
  PostProcessVolume& volume() { return *engine->scene().findFirst<PostProcessVolume>(); }

  // Members are destroyed in reverse order, so the runner goes before the stream and the engine it
  // was built on; keep it declared after them. The settings pointer is owned by the scene and is
  // good only until the next open().
  std::unique_ptr<Engine> engine;
  ScriptStepRegistry steps;
  std::ostringstream out;
  std::unique_ptr<HeadlessRunner> runner;
  Settings* settings = nullptr;
};

/// What a processor class's first start saves for the graphics settings.
void firstRun(PrefsStore& p, int lut, int shadow, int bloom, int aa, float sd, float lod, int snow, float preset,
              int limit) {
  keys::OpenedOnceNew.set(p, 1);
  keys::Lut.set(p, lut);
  keys::Shadow.set(p, shadow);
  keys::Bloom.set(p, bloom);
  keys::Aa.set(p, aa);
  keys::ShadowDistance.set(p, sd);
  keys::Lod.set(p, lod);
  keys::Snow.set(p, snow);
  keys::Preset.set(p, preset);
  keys::QualityLimit.set(p, limit);
  keys::RenderScale.set(p, 0.4f);
  // The slider test relies on this 2: its one tap on the texture choice has to arrive at 3.
  keys::TextureQuality.set(p, 2);
}

// Each row opens a new game, asks for a preset with the slider, taps Apply and checks the outcome
// in the keys, the controls and the picture. For limit 2 and preset 3, the slider falls back to 2,
// "Balanced", the pop-up shows, and preset 2's shadow distance of 16 is saved instead of 25.
TEST_F(SettingsScreenTest, EveryPresetOnEveryQualityLimit) {
  // Each device starts from what its class's first run saved ("_qlimit" 0 from the low class's).
  struct Case {
    int limit, asked;
    // The preset that ends up applied is the smaller of limit and asked. The pop-up goes with a
    // capped request, but also with limit 1 and preset 1, where the preset itself is allowed and
    // only its shadows are turned down.
    int shown;
    const char* name;
    bool pop;
    int shadow, lut, bloom, aa;
    float sd, lod;
    int snow;
  };
  const Case cases[] = {
      {0, 0, 0, "Performance", false, 0, 0, 0, 0, 10, 0.4f, 0},
      {0, 2, 0, "Performance", true, 0, 0, 0, 0, 10, 0.4f, 0},
      {0, 3, 0, "Performance", true, 0, 0, 0, 0, 10, 0.4f, 0},
      {1, 0, 0, "Performance", false, 0, 0, 0, 0, 10, 0.4f, 0},
      // Preset 1's shadows are refused on this device.
      {1, 1, 1, "Detailed", true, 0, 0, 0, 1, 12, 0.5f, 1},
      {1, 2, 1, "Detailed", true, 0, 0, 0, 1, 12, 0.5f, 1},
      {1, 3, 1, "Detailed", true, 0, 0, 0, 1, 12, 0.5f, 1},
      {2, 0, 0, "Performance", false, 0, 0, 0, 0, 10, 0.4f, 0},
      {2, 1, 1, "Detailed", false, 1, 0, 0, 1, 12, 0.5f, 1},
      {2, 2, 2, "Balanced", false, 1, 0, 0, 1, 16, 0.5f, 1},
      {2, 3, 2, "Balanced", true, 1, 0, 0, 1, 16, 0.5f, 1},
      {3, 0, 0, "Performance", false, 0, 0, 0, 0, 10, 0.4f, 0},
      {3, 1, 1, "Detailed", false, 1, 0, 0, 1, 12, 0.5f, 1},
      {3, 2, 2, "Balanced", false, 1, 0, 0, 1, 16, 0.5f, 1},
      {3, 3, 3, "Quality", false, 1, 1, 1, 1, 25, 0.6f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + ", preset " + std::to_string(c.asked));
    open([&](PrefsStore& p) {
      // The starting saves differ from every outcome in the table, so a row can't pass with Apply
      // doing nothing: the first two start at a detail of 0.35, which no preset has, and the last
      // at a shadow distance of 15, where the presets give 10, 12, 16 or 25.
      if (c.limit <= 1) firstRun(p, 0, 0, 0, 1, 10, 0.35f, 0, 0, c.limit);
      else if (c.limit == 2) firstRun(p, 0, 1, 0, 0, 10, 0.35f, 1, 3, 2);
      else firstRun(p, 1, 1, 1, 1, 15, 0.6f, 1, 4, 3);
    });
    // The slider's last place, which a stored preset above the limit caps, is set aside first.
    run("tap Canvas/Options/Tabs/Graphics\nframes 1\ncall Canvas/Options/Graphics/Preset Slider SetValue 0\n"
        "seconds 2.5");
    // A stored preset above the limit, such as 3 on limit 2, raises the pop-up on opening. The 2.5
    // seconds outlast its 2, so a pop-up seen further down can only come from the preset asked for
    // here.
    ASSERT_FALSE(popShown());
    run("call Canvas/Options/Graphics/Preset Slider SetValue " + std::to_string(c.asked) +
        "\ntap Canvas/Options/Graphics/Apply\nframes 1");
    EXPECT_EQ(control<Slider>("Graphics/Preset").value(), static_cast<float>(c.shown));
    EXPECT_EQ(text("Graphics/PresetName"), c.name);
    EXPECT_EQ(popShown(), c.pop);
    EXPECT_EQ(keys::Preset.get(prefs()), static_cast<float>(c.shown));
    EXPECT_EQ(keys::Shadow.get(prefs()), c.shadow);
    EXPECT_EQ(keys::Lut.get(prefs()), c.lut);
    EXPECT_EQ(keys::Bloom.get(prefs()), c.bloom);
    EXPECT_EQ(keys::Aa.get(prefs()), c.aa);
    EXPECT_FLOAT_EQ(keys::ShadowDistance.get(prefs()), c.sd);
    EXPECT_FLOAT_EQ(keys::Lod.get(prefs()), c.lod);
    EXPECT_EQ(keys::Snow.get(prefs()), c.snow);
    // The controls show what is saved, and the picture follows.
    EXPECT_EQ(control<Toggle>("Graphics/Shadows").isOn(), c.shadow == 1);
    EXPECT_EQ(control<Toggle>("Graphics/Lut").isOn(), c.lut == 1);
    EXPECT_EQ(control<Toggle>("Graphics/Bloom").isOn(), c.bloom == 1);
    EXPECT_EQ(control<Toggle>("Graphics/Snow").isOn(), c.snow == 1);
    EXPECT_EQ(sun().shadows, c.shadow == 1 ? Light::Shadows::Hard : Light::Shadows::None);
    EXPECT_EQ(Camera::main(engine->scene())->antiAliasing, c.aa == 1);
    EXPECT_EQ(volume().effectActive("ColorLookup"), c.lut == 1);
    // The bloom key is the one that switches the depth of field; the profile's effect goes by
    // another name than the key.
    EXPECT_EQ(volume().effectActive("DepthOfField"), c.bloom == 1);
    EXPECT_FLOAT_EQ(engine->render().pipeline->shadowDistance, c.sd);
    EXPECT_FLOAT_EQ(engine->render().lodBias, c.lod);
    EXPECT_EQ(text("Graphics/ShadowDistance/Value"), c.sd == 12 ? "12" : c.sd == 16 ? "16" : c.sd == 25 ? "25" : "10");
    // The pop-up goes after 2 s of real time.
    run("seconds 2.1");
    EXPECT_FALSE(popShown());
  }
}

TEST_F(SettingsScreenTest, AStoredPresetAboveTheLimitIsCappedOnOpeningAndNothingIsApplied) {
  open([](PrefsStore& p) { firstRun(p, 0, 1, 0, 0, 10, 0.35f, 1, 3, 2); });
  EXPECT_TRUE(popShown());
  EXPECT_EQ(control<Slider>("Graphics/Preset").value(), 2);
  EXPECT_EQ(text("Graphics/PresetName"), "Balanced");
  // Only the slider and its name are capped. The save keeps its 3, and the shadow distance stays
  // at the stored 10, where applying preset 2 would have made it 16.
  EXPECT_EQ(keys::Preset.get(prefs()), 3);
  EXPECT_FLOAT_EQ(keys::ShadowDistance.get(prefs()), 10);
  // Real time: the paused garage menu does not hold the pop-up.
  engine->time().setTimeScale(0);
  run("seconds 2.1");
  EXPECT_FALSE(popShown());
}

TEST_F(SettingsScreenTest, SlidersDraggedSaveAndApplyWithTheirReadOuts) {
  open([](PrefsStore& p) { firstRun(p, 0, 1, 0, 0, 10, 0.35f, 1, 3, 2); });
  // Detail dragged past its left end: 0.2 saved and shown, the bias held at 0.4.
  run("tap Canvas/Options/Tabs/Graphics\nframes 1\ndrag Canvas/Options/Graphics/Detail -400 0\nframes 1");
  EXPECT_FLOAT_EQ(keys::Lod.get(prefs()), 0.2f);
  EXPECT_FLOAT_EQ(engine->render().lodBias, 0.4f);
  EXPECT_EQ(text("Graphics/Detail/Value"), ".2");
  // Render scale dragged to its right end: 1, shown ".10".
  run("drag Canvas/Options/Graphics/RenderScale 400 0\nframes 1");
  EXPECT_FLOAT_EQ(keys::RenderScale.get(prefs()), 1);
  EXPECT_FLOAT_EQ(engine->render().pipeline->renderScale, 1);
  EXPECT_EQ(text("Graphics/RenderScale/Value"), ".10");
  run("drag Canvas/Options/Graphics/ShadowDistance 400 0\nframes 1");
  // The drags are longer than the slider needs, so the value lands on the end of its range, here
  // 40, wherever the handle started.
  EXPECT_FLOAT_EQ(keys::ShadowDistance.get(prefs()), 40);
  EXPECT_FLOAT_EQ(engine->render().pipeline->shadowDistance, 40);
  EXPECT_EQ(text("Graphics/ShadowDistance/Value"), "40");
  // Each tap on the texture choice halves once more.
  run("tap Canvas/Options/Graphics/Textures\nframes 1");
  EXPECT_EQ(keys::TextureQuality.get(prefs()), 3);
  EXPECT_EQ(engine->render().textureLimit, 3);
  // Volume on the first page, dragged to silence.
  run("tap Canvas/Options/Tabs/General\nframes 1\ndrag Canvas/Options/General/Audio -700 0\nframes 1");
  EXPECT_FLOAT_EQ(keys::Audio.get(prefs()), 0);
  EXPECT_FLOAT_EQ(AudioMixer::of(*engine).masterVolume(), 0);
  EXPECT_TRUE(object("General").activeSelf());
  EXPECT_FALSE(object("Graphics").activeSelf());
}

TEST_F(SettingsScreenTest, ReadOutsShowTenthsCutDown) {
  // The read-out is a point followed by the whole tenths, with the rest cut off rather than
  // rounded: 0.75 is 7.5 tenths and shows ".7". A full 1 is ten tenths, hence ".10" and not "1.0".
  for (auto [v, shown] : {std::pair{0.75f, ".7"}, {0.5f, ".5"}, {1.0f, ".10"}, {0.2f, ".2"}, {0.33f, ".3"}})
    EXPECT_EQ(Settings::tenths(v), shown) << v;
}

TEST_F(SettingsScreenTest, ShadowsTappedOnAtLimitOneAreRefused) {
  open([](PrefsStore& p) { firstRun(p, 0, 0, 0, 1, 10, 0.35f, 0, 0, 1); });
  // The save has shadows off, so the sun is set to Soft by hand: finding None afterwards proves
  // that the refusal itself writes to the light and doesn't merely leave it alone.
  sun().shadows = Light::Shadows::Soft;
  run("tap Canvas/Options/Tabs/Graphics\nframes 1\ntap Canvas/Options/Graphics/Shadows\nframes 1");
  EXPECT_FALSE(control<Toggle>("Graphics/Shadows").isOn());
  EXPECT_EQ(keys::Shadow.get(prefs()), 0);
  EXPECT_EQ(sun().shadows, Light::Shadows::None);
  EXPECT_TRUE(popShown());
  // Colour lookup is refused there too; depth of field up to limit 2.
  run("tap Canvas/Options/Graphics/Lut\ntap Canvas/Options/Graphics/Bloom\nframes 1");
  EXPECT_EQ(keys::Lut.get(prefs()), 0);
  EXPECT_EQ(keys::Bloom.get(prefs()), 0);
  EXPECT_FALSE(volume().effectActive("ColorLookup"));
  // Anti-aliasing is never refused.
  run("tap Canvas/Options/Graphics/Aa\nframes 1");
  // The save starts with anti-aliasing on, so the tap that goes through turns it off: 0 is the
  // accepted change here, unlike the zeros above, which are refusals.
  EXPECT_EQ(keys::Aa.get(prefs()), 0);
  EXPECT_FALSE(Camera::main(engine->scene())->antiAliasing);
}

TEST_F(SettingsScreenTest, TiltSteeringShowsItsSliderAndTheToggleOfTheMethodStaysOn) {
  open();
  // Starting and ending on 2 shows the sensor slider appearing, going away with the other methods
  // and coming back. The inner loop checks all three toggles, so a method left on beside the
  // chosen one fails as well.
  for (int method : {2, 0, 1, 2}) {
    run("tap Canvas/Options/General/Steering/Steer" + std::to_string(method) + "\nframes 1");
    EXPECT_EQ(keys::Steer.get(prefs()), method);
    EXPECT_EQ(object("General/Sensor").activeSelf(), method == 2) << method;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(control<Toggle>("General/Steering/Steer" + std::to_string(k)).isOn(), k == method) << method;
  }
  // Tapping the chosen method again keeps it.
  run("tap Canvas/Options/General/Steering/Steer2\nframes 1");
  // A toggle on its own would go off at a second tap; here one method has to stay chosen.
  EXPECT_TRUE(control<Toggle>("General/Steering/Steer2").isOn());
  EXPECT_EQ(keys::Steer.get(prefs()), 2);
}

TEST_F(SettingsScreenTest, TheSnowToggleSwitchesTheSceneSnowSetUpLive) {
  open([](PrefsStore& p) { firstRun(p, 0, 1, 0, 0, 10, 0.35f, 1, 3, 2); });
  Scene& scene = engine->scene();
  SceneObject& full = scene.createObject("New");
  SceneObject& plain = scene.createObject("Legacy");
  // This component is added after the garage has started, so its two objects are set first and the
  // single frame that follows lets it pick one from the saved snow value of 1. The taps after that
  // have to reach it without the scene being loaded again.
  auto& setUps = scene.createObject("Snow").addComponent<SnowEffectToggle>();
  setUps._New = &full;
  setUps._Legacy = &plain;
  run("frames 1");
  ASSERT_TRUE(full.activeSelf());
  run("tap Canvas/Options/Tabs/Graphics\ntap Canvas/Options/Graphics/Snow\nframes 1");
  EXPECT_FALSE(full.activeSelf());
  EXPECT_TRUE(plain.activeSelf());
  EXPECT_EQ(keys::Snow.get(prefs()), 0);
  run("tap Canvas/Options/Graphics/Snow\nframes 1");
  EXPECT_TRUE(full.activeSelf());
  EXPECT_FALSE(plain.activeSelf());
  EXPECT_EQ(keys::Snow.get(prefs()), 1);
}

TEST_F(SettingsScreenTest, ThePauseMenuQuitsTheGame) {
  open();
  run("tap Canvas/PauseLayer/PauseButton\ntap Canvas/PauseLayer/PauseMenu/Menu/Quit");
  // Quitting is only a request noted on the engine, which is why it can still be asked about here.
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(SettingsScreenTest, ADeviceThatCannotSnowKeepsTheSnowToggleLockedOff) {
  open([](PrefsStore& p) {
    firstRun(p, 0, 1, 0, 0, 10, 0.35f, 1, 3, 2);
    keys::CantSnow.set(p, 1);
  });
  EXPECT_FALSE(control<Toggle>("Graphics/Snow").isOn());
  EXPECT_TRUE(object("Graphics/DoesntSupport").activeSelf());
  run("tap Canvas/Options/Tabs/Graphics\nframes 1\ntap Canvas/Options/Graphics/Snow\nframes 1");
  // The tap changes nothing.
  EXPECT_FALSE(control<Toggle>("Graphics/Snow").isOn());
  // The lock shows in the control alone: the toggle reads off while the save still holds the 1 it
  // came with, so neither opening the screen nor the tap writes a 0 over it.
  EXPECT_EQ(keys::Snow.get(prefs()), 1);
  // A preset that wants the full snow leaves it off too.
  run("call Canvas/Options/Graphics/Preset Slider SetValue 2\ntap Canvas/Options/Graphics/Apply\nframes 1");
  EXPECT_FALSE(control<Toggle>("Graphics/Snow").isOn());
}

TEST_F(SettingsScreenTest, SettingsOutOfRangeAtStartUpAreReadWithinItAndLoggedOnce) {
  open([](PrefsStore& p) {
    firstRun(p, 0, 1, 0, 0, 10, 0.35f, 1, 3, 2);
    // These go in under the raw key names with values outside what the screen can show, as a
    // damaged save would hold them. The names have to match those searched for in the log below.
    p.setInt("_tq", 99);
    p.setFloat("_rscale", -4);
    p.setFloat("preset", 77);
    p.setFloat("_audio", std::nanf(""));
    p.setInt("_steer", 9);
    p.setInt("_qlimit", -5);
  });
  EXPECT_EQ(control<Dropdown>("Graphics/Textures").value(), 4);
  EXPECT_FLOAT_EQ(control<Slider>("Graphics/RenderScale").value(), 0.3f);
  // The stored 77 doesn't end at the slider's top, because the limit of -5 counts as the lowest
  // one and caps the preset at 0.
  EXPECT_EQ(control<Slider>("Graphics/Preset").value(), 0);
  // NaN compares false with everything, so it needs handling of its own beside the two ends of the
  // range; it comes out as silence.
  EXPECT_FLOAT_EQ(control<Slider>("General/Audio").value(), 0);
  // A steering method of 9 is not pulled to the nearest one: it matches none of the three, so no
  // toggle is on.
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(control<Toggle>("General/Steering/Steer" + std::to_string(k)).isOn());
  // The quotation marks are part of the text searched for, so a key can't be counted through a
  // longer one that contains its name.
  for (const char* key : {"\"_tq\"", "\"_rscale\"", "\"preset\"", "\"_audio\""}) {
    std::size_t lines = 0;
    for (const auto& line : engine->log().lines())
      if (line.text.find(std::string("saved ") + key) != std::string::npos) ++lines;
    // open() reads some of these keys itself besides the screen, so a count of one also shows that
    // reading a bad value again adds no second line.
    EXPECT_EQ(lines, 1u) << key;
  }
  // Still ready: a drag saves.
  run("drag Canvas/Options/General/Look 400 0\nframes 1");
  // The drag overshoots to the right, so 3 is the top of the look slider, and its being saved
  // shows that the screen still works after the bad values.
  EXPECT_FLOAT_EQ(keys::LookSens.get(prefs()), 3);
}

}  // namespace
}  // namespace snow::test
