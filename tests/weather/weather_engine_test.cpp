// The weather: gradual and instant switches between the clear and the snow look, and the probe fades.
#include <gtest/gtest.h>

#include <memory>

#include "app/game.h"
#include "platform/render/camera.h"
#include "platform/render/render_environment.h"
#include "tests/support/engine_fixture.h"
#include "weather/ProbeWaker.h"
#include "weather/SnowSplashManage.h"
#include "weather/WeatherEngine.h"

namespace snow::test {
namespace {

// Builds a small weather scene in code and steps the weather engine between its clear and snow
// looks, checking sky, fog, sun, probe, snowfall and camera on the way. A switch only sets the
// change going; the frames run afterwards move the blend, and a last frame settles the look,
// re-renders the probe and disables the engine. Each test starts from a settled clear scene. Frame
// length and speed are powers of two, so blend positions come out exact and many values can be
// compared without a tolerance.
constexpr float kDt = 1.0f / 64;  // with Speed 0.5 each frame moves the blend by exactly 1/128

// The scene owns the objects behind the raw pointers, while the sky material belongs to the
// fixture. After an engine restart the pointers are stale until build() fills them again.
class WeatherTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  void SetUp() override {
    EngineFixture::SetUp();
    build(true);
  }

  /// A map's weather set-up: sky, fog, four snowfall systems, sun, probe with its waker,
  /// height fog, the main camera and one vehicle snow cover.
  void build(bool stormChild) {
    sky = std::make_unique<Material>("Sky", "Sky");
    auto& envObj = scene().createObject("Environment");
    env = &envObj.addComponent<RenderEnvironment>();
    env->skybox = sky.get();
    fog = &envObj.addComponent<HeightFog>();
    auto system = [&](const char* name) {
      auto& p = scene().createObject(name).addComponent<ParticleSystem>();
      p.clear();  // made in a live scene, it started playing on activation
      return &p;
    };
    slow = system("SlowSnow");
    heavySnow = system("HeavySnow");
    hStorm = system("HStorm");
    lStorm = system("LStorm");
    // Starts inactive so that a test can see heavy snow switch it on; without `stormChild` the
    // pointer stays null.
    stormExtra = stormChild ? &scene().createObject("StormExtra", &hStorm->sceneObject()) : nullptr;
    if (stormExtra) stormExtra->setActive(false);
    sun = &scene().createObject("Sun").addComponent<Light>();
    auto& probeObj = scene().createObject("Probe");
    probe = &probeObj.addComponent<ReflectionProbe>();
    waker = &probeObj.addComponent<ProbeWaker>();
    // Switched off here, so that finding it enabled later shows that the weather engine woke it.
    waker->setEnabled(false);
    auto& camObj = scene().createObject("Camera");
    camObj.tag = "MainCamera";
    cam = &camObj.addComponent<Camera>();
    cover = &scene().createObject("Cover").addComponent<SnowOnCar>();
    cover->setEnabled(false);
    carSnow = &scene().createObject("Truck").addComponent<SnowSplashManage>();

    we = &scene().createObject("Weather").addComponent<WeatherEngine>();
    we->SkyBox = sky.get();
    we->GlobalFog = fog;
    we->SlowSnow = slow;
    we->HeavySnow = heavySnow;
    we->HStorm = hStorm;
    we->LStorm = lStorm;
    we->Sun = sun;
    we->_probe = probe;
    // Blend per second: a full switch takes 1 / 0.5 = 2 s, which is 128 frames of kDt.
    we->Speed = 0.5f;
    we->MaxCamRange = 300;
    // Clear colours are 1 and snow colours 0, so a red channel reads directly as one minus the way
    // gone towards snow: 0.75 means a quarter of the way.
    we->ClearSky = {1, 1, 1, 1};
    we->SnowSky = {0, 0, 0, 1};
    we->ClearFog = {1, 1, 1, 1};
    we->SnowFog = {0, 0, 0, 1};
    we->ClearSun = {1, 1, 1, 1};
    we->SnowSun = {0, 0, 0, 1};
    we->ClearFogDensity = 0.001f;
    we->SnowFogDensity = 0.01f;
    we->ClearGlobalFogDensity = 0;
    we->SnowGlobalFogDensity = 0.8f;
    we->ClearShadowStreght = 1;
    we->SnowShadowStreght = 0.2f;
    runFrames(2, kDt);  // the scene settles into the clear look
  }

  bool anySnowfall() const {
    return slow->isPlaying() || heavySnow->isPlaying() || hStorm->isPlaying() || lStorm->isPlaying();
  }
  // 1 is the clear sky, 0 the snow sky.
  float skyTint() const { return sky->getColor(material_property::kTint).r; }

  std::unique_ptr<Material> sky;
  RenderEnvironment* env = nullptr;
  HeightFog* fog = nullptr;
  ParticleSystem *slow = nullptr, *heavySnow = nullptr, *hStorm = nullptr, *lStorm = nullptr;
  SceneObject* stormExtra = nullptr;
  Light* sun = nullptr;
  ReflectionProbe* probe = nullptr;
  ProbeWaker* waker = nullptr;
  Camera* cam = nullptr;
  SnowOnCar* cover = nullptr;
  SnowSplashManage* carSnow = nullptr;
  WeatherEngine* we = nullptr;
};

TEST_F(WeatherTest, EverySwitchToSnowStartsTheVehiclesCoverAtOnceAndClearingLeavesIt) {
  const std::pair<const char*, void (*)(WeatherEngine&)> starts[] = {
      {"SwitchToSnow light", [](WeatherEngine& w) { w.SwitchToSnow(false); }},
      {"SwitchToSnow heavy", [](WeatherEngine& w) { w.SwitchToSnow(true); }},
      {"StartWithSnow", [](WeatherEngine& w) { w.StartWithSnow(false); }},
  };
  for (const auto& [name, start] : starts) {
    SCOPED_TRACE(name);
    // The round before leaves the cover snowing, so both flags are reset to make each way of
    // starting prove itself.
    carSnow->snowing = false;
    carSnow->setEnabled(false);
    start(*we);
    EXPECT_TRUE(carSnow->snowing);  // at the start of the switch, not at its end
    EXPECT_TRUE(carSnow->enabled());
    we->SwichToClear();
    // More than the 128 frames a clearing takes, so the flag is checked after the clear look has
    // settled.
    runFrames(200, kDt);
    EXPECT_TRUE(carSnow->snowing);
  }
}

// Takes no step of its own: the two frames at the end of build() have done the settling.
TEST_F(WeatherTest, ASceneSettlesClearInTwoFramesWithAReRenderedProbeThenCostsNothing) {
  EXPECT_FALSE(we->enabled());
  EXPECT_FALSE(we->_snowing);
  EXPECT_EQ(probe->renderCount(), 1);
  EXPECT_TRUE(waker->enabled());
  EXPECT_FALSE(waker->sleep);
  EXPECT_EQ(skyTint(), 1);
  EXPECT_EQ(env->fogDensity, 0.001f);
  EXPECT_EQ(fog->updateMode, HeightFog::UpdateMode::OnLoad);
  EXPECT_FALSE(anySnowfall());
}

struct Timing {
  float speed, dt;
};

TEST_F(WeatherTest, HeavySnowStartsOnlyOnceTheSwitchIsCompleteAtAnyFrameRate) {
  // The rows vary the length of the switch from 0.5 s to 4 s and the frames in it from 2 to 120.
  const Timing timings[] = {{0.5f, 1.0f / 60}, {0.5f, kDt}, {1, 0.1f}, {0.25f, 1.0f / 30}, {2, 0.25f}};
  for (const Timing& t : timings) {
    SCOPED_TRACE(testing::Message() << "Speed " << t.speed << ", frame " << t.dt << " s");
    we->SwichToClear();
    // Brings the look back to clear at the speed of the row before; the cap of 1000 frames ends
    // the loop if the engine never rests.
    for (int i = 0; i < 1000 && we->enabled(); ++i) runFrames(1, kDt);
    ASSERT_FALSE(we->enabled());
    we->Speed = t.speed;
    int renders = probe->renderCount();
    we->SwitchToSnow(true);
    EXPECT_TRUE(waker->sleep);
    EXPECT_EQ(fog->updateMode, HeightFog::UpdateMode::Realtime);
    double switchTime = 1 / t.speed, elapsed = 0;
    // Stops one frame short of the end: at speed 1 with frames of 0.1 s it runs 9 frames, to 0.9
    // s. The small slack keeps rounding in `elapsed` from letting the tenth one in.
    while (elapsed + t.dt < switchTime - 1e-4) {
      runFrames(1, t.dt);
      elapsed += t.dt;
      ASSERT_FALSE(anySnowfall()) << "at " << elapsed << " s";
      // The probe must fade at least as fast as the look changes: with the blend at 0.25 its
      // intensity may be 0.75 at most.
      ASSERT_LE(probe->intensity, 1 - we->_Lerper + 1e-5);
    }
    EXPECT_NE(cam->farClip, 300);
    runFrames(3, t.dt);  // the blend passes its end, the next frame finishes
    EXPECT_FALSE(we->enabled());
    EXPECT_TRUE(heavySnow->isPlaying());
    EXPECT_TRUE(hStorm->isPlaying());
    EXPECT_TRUE(stormExtra->activeSelf());
    EXPECT_FALSE(slow->isPlaying());
    EXPECT_FALSE(lStorm->isPlaying());
    EXPECT_EQ(cam->farClip, 300);
    // Heavy snow settles at five times SnowFogDensity, here 0.05.
    EXPECT_FLOAT_EQ(env->fogDensity, 5 * 0.01f);
    EXPECT_EQ(probe->renderCount(), renders + 1);
    EXPECT_FALSE(waker->sleep);
    EXPECT_EQ(fog->updateMode, HeightFog::UpdateMode::OnLoad);
    EXPECT_FLOAT_EQ(fog->shownIntensity(), 0.8f);
    EXPECT_TRUE(cover->Snow);
    EXPECT_TRUE(cover->enabled());
  }
}

struct Blend {
  int frames;                 // of kDt with Speed 0.5: t = frames / 128
  float sky, fogColour, sun;  // how far each has gone towards snow
};

TEST_F(WeatherTest, EachValueMovesByItsOwnFactorBothWays) {
  // Sky goes at twice t, fog colour at four times t and sun at t itself, each held at 1. After 16
  // frames t is 0.125, which gives 0.25, 0.5 and 0.125; after 64 frames sky and fog colour are
  // complete and the sun is half-way.
  const Blend blends[] = {{16, 0.25f, 0.5f, 0.125f}, {32, 0.5f, 1, 0.25f}, {64, 1, 1, 0.5f}, {96, 1, 1, 0.75f}};
  for (const Blend& b : blends) {
    SCOPED_TRACE(testing::Message() << "t = " << b.frames / 128.0);
    // Switching again restarts the blend from clear, so `frames` counts from zero in each row and
    // does not add to the row before.
    we->SwitchToSnow(false);
    runFrames(b.frames, kDt);
    float t = b.frames / 128.0f;
    EXPECT_FLOAT_EQ(we->_Lerper, t);
    EXPECT_FLOAT_EQ(skyTint(), 1 - b.sky);
    EXPECT_FLOAT_EQ(env->fogColor.r, 1 - b.fogColour);
    EXPECT_FLOAT_EQ(sun->color.r, 1 - b.sun);
    // Shadow strength runs from 1 to 0.2, so at t = 0.5 it is 0.6; the fog density there is
    // 0.0055.
    EXPECT_NEAR(sun->shadowStrength, 1 - 0.8f * t, 1e-6);
    EXPECT_NEAR(env->fogDensity, 0.001f + 0.009f * t, 1e-7);
    EXPECT_NEAR(fog->intensity, 0.8f * t, 1e-6);
  }
  // Clearing from settled snow, the fog colour holds until t falls below 0.25, the sky until 0.5.
  we->StartWithSnow(false);
  runFrames(2, kDt);
  we->SwichToClear();
  runFrames(64, kDt);
  EXPECT_FLOAT_EQ(we->_Lerper, 0.5f);
  EXPECT_FLOAT_EQ(skyTint(), 0);
  EXPECT_FLOAT_EQ(env->fogColor.r, 0);
  EXPECT_FLOAT_EQ(sun->color.r, 0.5f);
  // 112 frames into the clearing t is 0.125, and four times that leaves the fog colour half-way.
  runFrames(48, kDt);
  EXPECT_FLOAT_EQ(env->fogColor.r, 0.5f);
  // Four frames beyond the 128 of the blend, leaving room for the one that settles the look.
  runFrames(20, kDt);
  EXPECT_FALSE(we->enabled());
  EXPECT_EQ(skyTint(), 1);
  EXPECT_EQ(env->fogDensity, 0.001f);
  EXPECT_EQ(fog->shownIntensity(), 0);
}

TEST_F(WeatherTest, ClearingStopsSnowfallAndSetsTheViewAtOnceAndStartsFromHeavyFog) {
  we->SwitchToSnow(true);
  // The 128 frames of the blend and three more to finish it; snowfall does not start before that.
  runFrames(131, kDt);
  ASSERT_TRUE(heavySnow->isPlaying());
  we->SwichToClear();
  EXPECT_FALSE(anySnowfall());
  EXPECT_FALSE(stormExtra->activeSelf());
  EXPECT_EQ(cam->farClip, WeatherEngine::kClearCamRange);
  EXPECT_TRUE(waker->sleep);
  runFrames(1, kDt);
  // _heavy outlives the switch: the clear blend starts from the fivefold density.
  EXPECT_TRUE(we->_heavy);
  // One frame back from full snow t is 127/128, so the density is about 0.0496. Starting from the
  // light value of 0.01 would make the fog jump.
  EXPECT_NEAR(env->fogDensity, 0.001f + (0.05f - 0.001f) * (1 - 1 / 128.0f), 1e-6);
  EXPECT_TRUE(cover->Snow);  // snow already on the vehicles stays
}

TEST_F(WeatherTest, AStormWithoutAChildClearsAndSnowsWithoutOne) {
  // SetUp() has already built a scene with the storm's child, so the engine is restarted before
  // building one without it.
  restartEngine();
  build(false);
  we->SwitchToSnow(true);
  runFrames(131, kDt);
  EXPECT_TRUE(hStorm->isPlaying());
  we->SwichToClear();
  runFrames(131, kDt);
  EXPECT_FALSE(we->enabled());
  EXPECT_FALSE(anySnowfall());
}

TEST_F(WeatherTest, StartWithSnowPlaysAtOnceAndSettlesInTwoFrames) {
  // The count before the start shows when the probe is rendered: not in the first frame, once in
  // the second, although the sky and fog are right at once.
  int renders = probe->renderCount();
  we->StartWithSnow(false);
  EXPECT_TRUE(slow->isPlaying());
  EXPECT_TRUE(lStorm->isPlaying());
  EXPECT_FALSE(heavySnow->isPlaying());
  EXPECT_FALSE(hStorm->isPlaying());
  EXPECT_EQ(skyTint(), 0);
  EXPECT_EQ(env->fogDensity, 0.01f);
  EXPECT_TRUE(cover->Snow);
  runFrames(1, kDt);
  EXPECT_EQ(probe->renderCount(), renders);
  runFrames(1, kDt);
  EXPECT_FALSE(we->enabled());
  EXPECT_EQ(probe->renderCount(), renders + 1);
  EXPECT_TRUE(waker->enabled());
  EXPECT_FALSE(waker->sleep);
  EXPECT_EQ(cam->farClip, 300);
  EXPECT_FLOAT_EQ(fog->shownIntensity(), 0.8f);
  EXPECT_FALSE(heavySnow->isPlaying());

  // Snowing again makes the look jump back to clear and blend; falling snow keeps falling.
  we->SwitchToSnow(false);
  runFrames(1, kDt);
  // After one frame t is 1/128 and the sky moves at twice that, so the tint is just below 1, not
  // near the 0 it had.
  EXPECT_NEAR(skyTint(), 1 - 2 / 128.0f, 1e-6);
  EXPECT_TRUE(slow->isPlaying());
}

TEST_F(WeatherTest, TheProbeFadesOutAndInOverASecondThenRests) {
  // Called directly while the weather engine rests, so only the waker moves the intensity.
  waker->SleepMe();
  runFrames(32, kDt);
  EXPECT_FLOAT_EQ(probe->intensity, 0.5f);
  // 66 frames in all, two more than the second the fade takes, so that the waker can reach 0 and
  // disable itself.
  runFrames(34, kDt);
  EXPECT_EQ(probe->intensity, 0);
  EXPECT_FALSE(waker->enabled());
  waker->WakeMe();
  // 16 of 64 frames up from 0 gives a quarter of full intensity.
  runFrames(16, kDt);
  EXPECT_FLOAT_EQ(probe->intensity, 0.25f);
  runFrames(50, kDt);
  EXPECT_EQ(probe->intensity, 1);
  EXPECT_FALSE(waker->enabled());
}

TEST_F(WeatherTest, AMissingReferenceIsNamedOnceAndTheRestOfTheWeatherStillWorks) {
  // Taken away before the switch, so the whole blend runs without a sun; the message must still
  // appear once, not once a frame.
  we->Sun = nullptr;
  we->SwitchToSnow(false);
  runFrames(131, kDt);
  EXPECT_TRUE(slow->isPlaying());
  EXPECT_EQ(skyTint(), 0);
  EXPECT_EQ(engine->log().count("Weather: WeatherEngine.Sun: not set"), 1u);
}

}  // namespace
}  // namespace snow::test
