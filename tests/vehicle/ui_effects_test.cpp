// The small self-running effects of menus and prompts, under the time scales the game uses.
#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/FillPingPong.h"
#include "vehicle/GlowPingPong.h"
#include "vehicle/Mover.h"
#include "vehicle/RawStripSlider.h"
#include "vehicle/RotateSeeker.h"
#include "vehicle/SelfClose.h"
#include "vehicle/ShakeOnStart.h"
#include "vehicle/SlowmoToggler.h"
#include "vehicle/Targetter.h"

namespace snow::test {
namespace {

// Drives small UI and scene effects through real engine frames and checks the values they leave in
// images, transforms and the engine's time scale. Several tests switch the object off, add the
// component, fill its fields and only then switch it on, because activation is when a component
// reads its starting values. Frame counts and step sizes are chosen so that the expected value
// follows from speed times elapsed time, with tolerances for whole-frame steps.
class UiEffectsTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  // The object is already active when the component is added, so callers fill its fields
  // afterwards. Tests whose effect reads fields on activation build their object by hand instead.
  template <class T>
  T& make(const std::string& name, bool rect = true) {
    SceneObject& o = scene().createObject(name, nullptr, rect);
    return o.addComponent<T>();
  }
};

TEST_F(UiEffectsTest, TheGlowBreathesBetweenAQuarterAndFiftyFivePercentAndStopsWhenClosed) {
  SceneObject& o = scene().createObject("Glow", nullptr, true);
  o.setActive(false);
  auto& img = o.addComponent<Image>();
  auto& g = o.addComponent<GlowPingPong>();
  g.Img = &img;
  g.Speed = 0.7f;
  g.Col = Color(0.2f, 0.8f, 1, 1);
  o.setActive(true);
  float lo = 1, hi = 0;
  // 400 frames of 0.03 s make 12 s, long enough to come within 0.01 of both ends. The checks work
  // in pairs: one forbids overshooting a bound, the other requires getting near it.
  for (int i = 0; i < 400; ++i) {
    runFrames(1, 0.03f);
    lo = std::min(lo, img.color.a);
    hi = std::max(hi, img.color.a);
  }
  EXPECT_GE(lo, 0.25f);
  EXPECT_LT(lo, 0.26f);
  EXPECT_LE(hi, 0.55f + 1e-6f);
  EXPECT_GT(hi, 0.54f);
  EXPECT_FLOAT_EQ(img.color.g, 0.8f);
  g.Close();
  runFrames(30, 0.03f);
  EXPECT_FLOAT_EQ(img.color.a, 0);
  EXPECT_FALSE(g.enabled());
  // Close left the component disabled, so Open has to enable it again for the next frame to lift
  // alpha from 0 to at least 0.25.
  g.Open();
  runFrames(1, 0.03f);
  EXPECT_GE(img.color.a, 0.25f);
}

TEST_F(UiEffectsTest, PingPongEffectsFollowGameTimeAndTheStripRealTime) {
  // Game time runs a quarter as fast at 0.25 and stands at 0; the strip scrolls on regardless.
  for (float scale : {0.0f, 0.25f, 1.0f}) {
    // Each scale starts on a fresh engine, so filler and recter carry nothing over from the
    // previous pass.
    restartEngine();
    auto& fill = make<Image>("Fill");
    auto& ping = fill.sceneObject().addComponent<FillPingPong>();
    ping._fill = &fill;
    auto& raw = make<RawImage>("Strip");
    raw.uvSize = {0.5f, 1};
    auto& strip = raw.sceneObject().addComponent<RawStripSlider>();
    strip._mapstrip = &raw;
    strip.speedx = 0.2f;
    strip.speedy = -0.1f;
    engine->time().setTimeScale(scale);
    runSeconds(0.2, 0.01f);
    // At scale 0.25 this is 0.05 s, so filler should be 2 * 0.05 = 0.1; at scale 1 it is 0.4. The
    // 0.03 tolerance covers one frame's step of 0.02.
    const float gameSeconds = 0.2f * scale;
    EXPECT_NEAR(ping.filler, pingPong(2 * gameSeconds, 1), 0.03f) << scale;
    EXPECT_NEAR(fill.fillAmount(), ping.filler, 1e-6f) << scale;
    // 0.2 per second over 0.2 real seconds is 0.04 at every scale, even with game time stopped.
    EXPECT_NEAR(strip.recter, 0.04f, 1e-3f) << scale;
    EXPECT_NEAR(raw.uvPosition.y, -0.02f, 1e-3f) << scale;
    EXPECT_EQ(raw.uvSize, Vec2(0.5f, 1)) << scale;
  }
}

TEST_F(UiEffectsTest, ShakingWithNoTimeOnlyEasesTheAngleBackAndAShakeStaysInItsRange) {
  SceneObject& o = scene().createObject("Prompt", nullptr, true);
  o.setActive(false);
  auto& s = o.addComponent<ShakeOnStart>();
  s.ShakeTime = 0;
  s.ShakeSpeed = 50;
  s.shakeAngle = {5, 0, 20};
  o.setActive(true);
  runSeconds(0.2, 0.02f);
  EXPECT_NEAR(s.shakeAngle.z, 10, 0.6f);  // 50 deg/s towards 0
  // Another 0.3 s could turn 15 degrees but only about 10 remain, so an exact 0 shows that the
  // easing stops there without overshooting.
  runSeconds(0.3, 0.02f);
  EXPECT_FLOAT_EQ(s.shakeAngle.z, 0);
  EXPECT_NEAR(o.transform().localEulerAngles().x, 5, 1e-3f);
  // With time: within ±ShakeAmount until the time is up.
  o.setActive(false);
  s.ShakeTime = 1;
  s.ShakeAmount = 8;
  s.ShakeSpeed = 120;
  // Activation reloads _countTimer from ShakeTime at once, before any frame runs.
  o.setActive(true);
  EXPECT_FLOAT_EQ(s._countTimer, 1);
  float lo = 0, hi = 0;
  // 45 frames of 0.02 s are 0.9 s, so sampling ends before the 1 s shake does.
  for (int i = 0; i < 45; ++i) {
    runFrames(1, 0.02f);
    lo = std::min(lo, s.shakeAngle.z);
    hi = std::max(hi, s.shakeAngle.z);
  }
  EXPECT_GE(lo, -8);
  EXPECT_LE(hi, 8);
  EXPECT_GT(hi - lo, 8);
}

TEST_F(UiEffectsTest, SlowMotionOffRestoresNormalSpeedWhateverTheScaleWas) {
  auto& s = make<SlowmoToggler>("Slowmo", false);
  runFrames(1);
  s.Slowmo(true);
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 0.25f);
  engine->time().setTimeScale(0);  // the results screen stopped time
  // Off must set 1 outright: scaling the current value back up would leave 0 at 0 and the game
  // frozen.
  s.Slowmo(false);
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1);
}

TEST_F(UiEffectsTest, MoversCircleAndTurnAndAClosingObjectCloses) {
  SceneObject& bird = scene().createObject("Bird");
  bird.setActive(false);
  // Placed before activation, because Mover takes this position as orig, the centre of its circle.
  bird.transform().setPosition({3, 1, -2});
  auto& m = bird.addComponent<Mover>();
  bird.setActive(true);
  for (int i = 0; i < 50; ++i) {
    runFrames(1, 0.037f);
    Vec3 d = bird.transform().position() - m.orig;
    ASSERT_NEAR(d.length(), 1, 1e-4f);
    ASSERT_FLOAT_EQ(d.y, 0);
  }
  EXPECT_EQ(m.orig, Vec3(3, 1, -2));
  auto& r = make<RotateSeeker>("Seeker", false);
  runSeconds(1.0, 0.02f);
  EXPECT_NEAR(r.transform().eulerAngles().y, 20, 0.5f);
  auto& close = make<SelfClose>("Popup");
  close.CloseMe();
  EXPECT_FALSE(close.sceneObject().activeSelf());
}

TEST_F(UiEffectsTest, TheMarkerSitsOverItsWorldObject) {
  SceneObject& cam = scene().createObject("Main Camera");
  cam.tag = "MainCamera";
  cam.addComponent<Camera>();
  SceneObject& target = scene().createObject("Target");
  target.transform().setPosition({0, 0, 10});  // straight ahead: the screen's centre
  SceneObject& canvasObject = scene().createObject("Canvas", nullptr, true);
  canvasObject.addComponent<Canvas>();
  canvasObject.transform().asRect()->setSize({1000, 500});
  SceneObject& marker = scene().createObject("Marker", &canvasObject, true);
  marker.setActive(false);
  auto& t = marker.addComponent<Targetter>();
  t.WorldObject = &target;
  t.UI_Element = marker.transform().asRect();
  marker.setActive(true);
  runFrames(2);
  EXPECT_EQ(t.CanvasRect.get(), canvasObject.transform().asRect());
  Vec3 p = Camera::main(scene())->worldToViewport(target.transform().position());
  Vec2 size = canvasObject.transform().asRect()->size();
  // Viewport coordinates run from 0 to 1 across the canvas while the anchored position counts from
  // its centre, hence the half size taken off: 0.5 * 1000 - 500 = 0 for a target straight ahead.
  EXPECT_NEAR(marker.transform().asRect()->anchoredPosition().x, p.x * size.x - size.x / 2, 1e-3f);
  EXPECT_NEAR(marker.transform().asRect()->anchoredPosition().y, p.y * size.y - size.y / 2, 1e-3f);
  EXPECT_NEAR(p.x, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace snow::test
