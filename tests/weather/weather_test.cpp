// The weather controller's switches, blends and timings, and the probe's fades.
#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/render/camera.h"
#include "platform/render/render_environment.h"
#include "tests/support/engine_fixture.h"
#include "weather/SnowOnCar.h"
#include "weather/WeatherEngine.h"

namespace snow::test {
namespace {

// Builds a weather scene around one controller. The controller's fields are filled while its
// object is off and activation comes last, so it wakes with them assigned. The three frames after
// that bring it to the clear look each test starts from, with one probe render already counted.
class WeatherTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void SetUp() override {
    EngineFixture::SetUp();
    SceneObject& cam = scene().createObject("Camera");
    cam.tag = "MainCamera";
    camera = &cam.addComponent<Camera>();
    env = &scene().createObject("Environment").addComponent<RenderEnvironment>();
    sky = std::make_shared<Material>("Sky");
    SceneObject& o = scene().createObject("Weather");
    o.setActive(false);
    w = &o.addComponent<WeatherEngine>();
    w->SkyBox = sky.get();
    w->GlobalFog = &scene().createObject("HeightFog").addComponent<HeightFog>();
    // playOnAwake is cleared while the object is still off, so activating it starts no snowfall; a
    // system found playing later was started by the controller.
    for (auto* p : {&w->SlowSnow, &w->HeavySnow, &w->HStorm, &w->LStorm}) {
      SceneObject& fall = scene().createObject("Snowfall");
      fall.setActive(false);
      *p = &fall.addComponent<ParticleSystem>();
      (*p)->playOnAwake = false;
      fall.setActive(true);
    }
    // A child of the heavy storm, switched off, to show whether the controller turns the storm's
    // child objects on and off too.
    stormChild = &scene().createObject("StormExtra", &w->HStorm->sceneObject());
    stormChild->setActive(false);
    w->Sun = &scene().createObject("Sun").addComponent<Light>();
    SceneObject& probe = scene().createObject("Probe");
    w->_probe = &probe.addComponent<ReflectionProbe>();
    waker = &probe.addComponent<ProbeWaker>();
    waker->setEnabled(false);
    // At 0.5 per second a full blend takes 2 s; the waits in the tests are built around that.
    w->Speed = 0.5f;
    w->MaxCamRange = 250;
    w->ClearSky = {1, 1, 1, 1};
    w->SnowSky = {0.5f, 0.5f, 0.6f, 1};
    w->ClearFog = {0.9f, 0.9f, 1, 1};
    w->SnowFog = {0.7f, 0.7f, 0.7f, 1};
    w->ClearSun = {1, 1, 0.9f, 1};
    w->SnowSun = {0.6f, 0.6f, 0.7f, 1};
    w->ClearFogDensity = 0.001f;
    w->SnowFogDensity = 0.01f;
    w->ClearGlobalFogDensity = 0;
    w->SnowGlobalFogDensity = 0.8f;
    w->ClearShadowStreght = 1;
    w->SnowShadowStreght = 0.2f;
    cover = &scene().createObject("Cover").addComponent<SnowOnCar>();
    cover->setEnabled(false);
    o.setActive(true);
    runFrames(3);  // settles into the clear look
  }
  bool snowfall() const {
    for (auto* p : {&w->SlowSnow, &w->HeavySnow, &w->HStorm, &w->LStorm})
      if ((*p)->isPlaying()) return true;
    return false;
  }
  std::shared_ptr<Material> sky;
  Camera* camera = nullptr;
  RenderEnvironment* env = nullptr;
  WeatherEngine* w = nullptr;
  ProbeWaker* waker = nullptr;
  SceneObject* stormChild = nullptr;
  SnowOnCar* cover = nullptr;
};

TEST_F(WeatherTest, AControllerThatStartsEnabledSettlesClearWithinTwoFrames) {
  EXPECT_FALSE(w->enabled());
  // The render from settling is the baseline: later tests expect 2 after one change and 3 after
  // two.
  EXPECT_EQ(w->_probe->renderCount(), 1);
  EXPECT_EQ(env->fogColor, w->ClearFog);
  EXPECT_EQ(w->GlobalFog->updateMode, HeightFog::UpdateMode::OnLoad);
  EXPECT_EQ(w->_scar.size(), 1u);
}

TEST_F(WeatherTest, HeavySnowArrivesOneFrameAfterTheSwitchWithFivefoldFog) {
  w->SwitchToSnow(true);
  EXPECT_EQ(w->GlobalFog->updateMode, HeightFog::UpdateMode::Realtime);
  EXPECT_TRUE(waker->sleep);
  runSeconds(1.02);  // t just past 0.5: sky and fog colour at their snow values, the sun half-way
  // 1.02 s at Speed 0.5 gives 0.51, inside the tolerance; the sun's blue, going from 0.9 to 0.7,
  // is then about 0.798.
  EXPECT_NEAR(w->_Lerper, 0.5f, 0.015f);
  EXPECT_EQ(sky->getColor("_Tint"), w->SnowSky);
  EXPECT_EQ(env->fogColor, w->SnowFog);
  EXPECT_NEAR(w->Sun->color.b, 0.8f, 0.01f);
  runSeconds(0.96);
  // 1.98 s have passed, so the blend stands near 0.99 and no particle system may play yet.
  EXPECT_FALSE(snowfall());
  runFrames(3);  // past 2 s, then the finishing frame
  EXPECT_TRUE(w->HeavySnow->isPlaying());
  EXPECT_TRUE(w->HStorm->isPlaying());
  EXPECT_FALSE(w->SlowSnow->isPlaying());
  EXPECT_TRUE(stormChild->activeSelf());
  EXPECT_FLOAT_EQ(camera->farClip, 250);
  // Five times 0.01, so 0.05; StartWithSnow(false) gives the plain 0.01.
  EXPECT_FLOAT_EQ(env->fogDensity, 5 * w->SnowFogDensity);
  EXPECT_FLOAT_EQ(w->Sun->shadowStrength, w->SnowShadowStreght);
  EXPECT_EQ(w->_probe->renderCount(), 2);
  EXPECT_FALSE(waker->sleep);
  EXPECT_TRUE(cover->Snow);
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(w->GlobalFog->updateMode, HeightFog::UpdateMode::OnLoad);
}

TEST_F(WeatherTest, ClearingStopsSnowfallAndTheViewLimitAtOnceAndFadesBack) {
  w->SwitchToSnow(true);
  // Longer than the 2 s blend, so the snow has fully arrived before clearing begins.
  runSeconds(2.2);
  w->SwichToClear();
  // No frame runs between the call and these checks, so SwichToClear itself must stop the
  // particles, the storm child and the shortened view.
  EXPECT_FALSE(snowfall());
  EXPECT_FALSE(stormChild->activeSelf());
  EXPECT_FLOAT_EQ(camera->farClip, 2000);
  runSeconds(1.2);  // t = 0.4: the fog colour is still the snow one, the sky already moving
  EXPECT_EQ(env->fogColor, w->SnowFog);
  EXPECT_NE(sky->getColor("_Tint"), w->SnowSky);
  runSeconds(1.0);
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(env->fogColor, w->ClearFog);
  EXPECT_EQ(w->_probe->renderCount(), 3);
  EXPECT_TRUE(cover->Snow);  // snow already on the vehicle stays
}

TEST_F(WeatherTest, StartWithSnowPlaysLightSnowAndSettlesInTwoFrames) {
  w->StartWithSnow(false);
  EXPECT_TRUE(w->SlowSnow->isPlaying());
  EXPECT_TRUE(w->LStorm->isPlaying());
  EXPECT_FALSE(w->HeavySnow->isPlaying());
  EXPECT_FLOAT_EQ(env->fogDensity, w->SnowFogDensity);
  // The controller switched itself off after settling in SetUp, so it must be enabled again to get
  // frames.
  w->setEnabled(true);
  runFrames(2);
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(w->_probe->renderCount(), 2);
  EXPECT_FALSE(waker->sleep);
  // The waker outlasts the controller: it is still on here, and 1.1 s later the intensity is 1 and
  // it is off.
  EXPECT_TRUE(waker->enabled());
  runSeconds(1.1);
  EXPECT_FLOAT_EQ(w->_probe->intensity, 1);
  EXPECT_FALSE(waker->enabled());
}

}  // namespace
}  // namespace snow::test
