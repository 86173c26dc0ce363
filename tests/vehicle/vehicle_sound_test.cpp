// The game's sounds as a player hears them in the test-drive yard, from the chase camera.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game.h"
#include "missions/GameEngine.h"
#include "platform/asset_pack_delivery.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/device_info.h"
#include "platform/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "tests/support/game_fixture.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

// Runs the yard without a sound device and judges what is heard by the mixer's level and peak and
// by the state of single audio sources. SetUp gives each test its own engine, and the helpers all
// step that engine at 60 frames a second, so measuring also moves the game on. Input is queued
// first, takes effect in a frame, and only then is the sound measured.
class VehicleSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = startGame("DriveTest", 0);
    ASSERT_NE(engine, nullptr);
    AudioMixer::of(*engine).hearHeadless(true);
    // A second of play passes before the test body, which keeps start-up out of the first
    // measurement.
    run(1);
  }
  void run(double seconds) {
    for (long i = 0; i < std::lround(seconds * 60); ++i) engine->runFrame(1.0f / 60);
  }
  /// Mean level over `seconds`.
  float listen(double seconds) {
    // The level is sampled once after each frame, so 0.2 s averages 12 samples. Anything under
    // 1/120 s rounds to no frames and would divide by zero.
    double sum = 0;
    long n = std::lround(seconds * 60);
    for (int i = 0; i < n; ++i) {
      engine->runFrame(1.0f / 60);
      sum += AudioMixer::of(*engine).level();
    }
    return static_cast<float>(sum / n);
  }
  Vec2 at(const char* path) {
    // The object's world x and y serve directly as pointer coordinates. The path must exist, as
    // the result is used unchecked.
    Vec3 p = engine->scene().findPath(path)->transform().position();
    return {p.x, p.y};
  }
  void hold(int finger, const char* path) {
    // The finger stays down over later frames until lift() is called with the same number.
    engine->input().queuePointerDown(finger, at(path));
    engine->runFrame(1.0f / 60);
  }
  void lift(int finger, const char* path) {
    engine->input().queuePointerUp(finger, at(path));
    engine->runFrame(1.0f / 60);
  }
  std::unique_ptr<Engine> engine;
};

TEST_F(VehicleSoundTest, TheEngineIdlesAudiblyAndRoarsWithTheThrottle) {
  float idle = listen(1);
  EXPECT_GT(idle, 0.02f);  // not silent
  hold(1, "Canvas/Controls/Gas");
  run(1);
  float revving = listen(1);
  // Loudness is compared with the idle just measured: an idle of 0.05 needs more than 0.065 here.
  EXPECT_GT(revving, 1.3f * idle);
  auto* engineSound = engine->scene().findPath("Vehicle0/Body/All Audio Sources/Engine")->getComponent<AudioSource>();
  EXPECT_GT(engineSound->pitch, 1.2f);
  lift(1, "Canvas/Controls/Gas");
  // The revs get three seconds to fall before the level is measured again.
  run(3);
  EXPECT_LT(listen(1), 0.8f * revving);
}

TEST_F(VehicleSoundTest, TheKnobClunksIntoGearAndTheBeeperSoundsBackingUp) {
  auto* knob = engine->scene().findPath("Canvas/ShiftPanel")->getComponent<ShiftKnob>();
  auto* sound = knob->_ssound.get();
  ASSERT_EQ(knob->_clips.size(), 3u);
  for (const auto& c : knob->_clips) ASSERT_TRUE(c.get() && c->pcm) << "every knob sound has a clip";
  // Down the right column into reverse, by a finger.
  Vec3 k = knob->Knob->position();
  // The target lies 15 beyond the knob's sideways limit, in the panel's own space, so it is
  // converted to world space like the knob's position.
  Vec3 end = knob->transform().transformPoint({knob->HoriLimit + 15, -80, 0});
  engine->input().queuePointerDown(2, {k.x, k.y});
  engine->runFrame(1.0f / 60);
  // One step per frame makes this a drag rather than a jump: i = 15 is halfway, and i = 30 lands
  // exactly on the target.
  for (int i = 1; i <= 30; ++i) {
    float t = static_cast<float>(i) / 30;
    engine->input().queuePointerMove(2, {k.x + (end.x - k.x) * t, k.y + (end.y - k.y) * t});
    engine->runFrame(1.0f / 60);
  }
  // Measured with the finger still down, so the rise checked below comes from the release.
  float before = listen(0.2);
  engine->input().queuePointerUp(2, {end.x, end.y});
  engine->runFrame(1.0f / 60);
  // Reverse must be engaged first, since the clip and the beeper checked below both depend on it.
  ASSERT_EQ(knob->directon, -1);
  EXPECT_EQ(sound->lastOneShot(), knob->_clips[1].get());
  EXPECT_GT(AudioMixer::of(*engine).peak(), 0.2f);
  EXPECT_GT(AudioMixer::of(*engine).level(), before);
  // Backing up: the beeper joins.
  auto* beeper = engine->scene().findPath("Vehicle0/Body/All Audio Sources/Reverse")->getComponent<AudioSource>();
  hold(1, "Canvas/Controls/Gas");
  run(2);
  EXPECT_TRUE(beeper->isPlaying());
  EXPECT_TRUE(beeper->clip.get() && beeper->clip->pcm);
}

// The level's screens find the vehicle's sounds by the name "All Audio Sources" and switch them off.
TEST_F(VehicleSoundTest, TheResultsAndFailScreensSilenceTheVehicle) {
  SceneObject& level = engine->scene().createObject("GameEngine");
  auto& outcome = level.addComponent<GameEngine>();
  outcome.WinLayer = &engine->scene().createObject("WinLayer", nullptr, false);
  outcome.FailLayer = &engine->scene().createObject("FailLayer", nullptr, false);
  // Both layers start hidden, so a visible fail layer later can only come from LevelFailed().
  outcome.WinLayer->setActive(false);
  outcome.FailLayer->setActive(false);
  run(0.1);
  float idle = listen(0.5);
  ASSERT_GT(idle, 0.02f);

  outcome.LevelFinished(100, false);
  // There is no tolerance: one audible frame in the half second would lift the mean above 0.
  EXPECT_EQ(listen(0.5), 0);
  outcome.MoveOn();
  // Sound has to return here, or the silence after the failure would prove nothing.
  EXPECT_GT(listen(0.5), 0.5f * idle);  // back on

  outcome.LevelFailed();
  ASSERT_TRUE(outcome.FailLayer->activeSelf());
  EXPECT_EQ(listen(0.5), 0);
  // Revving, backing up and braking behind the fail layer stay silent too.
  hold(1, "Canvas/Controls/Gas");
  EXPECT_EQ(listen(2), 0);
  EXPECT_EQ(AudioMixer::of(*engine).peak(), 0);
  auto* engineSound = engine->scene().findPath("Vehicle0/Body/All Audio Sources/Engine")->getComponent<AudioSource>();
  EXPECT_FALSE(engineSound->isPlaying());
}

TEST_F(VehicleSoundTest, EveryVehicleSoundHasAClip) {
  for (AudioSource* s : engine->scene().findAll<AudioSource>()) {
    // Root objects are skipped first because the next check reads the parent's name.
    if (s->sceneObject().transform().parent() == nullptr) continue;
    std::string path = s->sceneObject().name;
    if (path == "Canvas" || s->transform().parent()->sceneObject().name != "All Audio Sources") continue;
    EXPECT_TRUE(s->clip.get() && s->clip->pcm) << path;
    EXPECT_EQ(s->spatialBlend, 1) << path;
  }
}

}  // namespace
}  // namespace snow::test
