// A map as a player hears it, from its own camera: the wind that the weather raises, the results'
// sounds on the events they belong to, and nothing clipping at the loudest moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "missions/GameEngine.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/ui_sounds.h"
#include "tests/support/game_fixture.h"
#include "weather/WeatherEngine.h"
#include "weather/WindBed.h"

namespace snow::test {
namespace {

// Runs a real map headless in fixed 60 Hz steps and judges its sound by figures instead of by ear.
// The fixture boots the game, turns on headless hearing and looks up the weather, the wind source
// and the results. Each fixture test then triggers events on these, advances time with run, and
// compares source volumes, names of started clips or the mixer's peak and level. The last test
// stands apart from the fixture and boots several scenes in turn to check their sound wiring.
class LevelSoundsTest : public ::testing::Test {
 protected:
  // A fatal assertion here makes gtest skip the test body, so the tests use these pointers
  // unchecked. The closing second of play gives every test a scene already running.
  void SetUp() override {
    engine = startGame("Level_0_lightmap_progress", 0);
    ASSERT_NE(engine, nullptr);
    mixer().hearHeadless(true);
    weather = engine->scene().findPath("Weather")->getComponent<WeatherEngine>();
    wind = engine->scene().findPath("Wind")->getComponent<AudioSource>();
    results = engine->scene().findPath("GameEngine")->getComponent<GameEngine>();
    ASSERT_TRUE(weather && wind && results);
    run(1);
  }
  AudioMixer& mixer() { return AudioMixer::of(*engine); }
  /// The loudest sample over `seconds`, and the mean level.
  struct Heard {
    float peak = 0, level = 0;
  };
  // Seconds are simulated and rounded to whole frames, so run(0.2) is 12 frames. The peak is the
  // highest of the frames' peaks; each frame adds its level divided by n, which sums to the mean.
  Heard run(double seconds) {
    Heard h;
    const long n = std::lround(seconds * 60);
    for (long i = 0; i < n; ++i) {
      engine->runFrame(1.0f / 60);
      h.peak = std::max(h.peak, mixer().peak());
      h.level += mixer().level() / static_cast<float>(n);
    }
    return h;
  }
  // No pointer up is ever queued, so the control stays held through every later run.
  void press(const char* path) {
    Vec3 p = engine->scene().findPath(path)->transform().position();
    engine->input().queuePointerDown(1, {p.x, p.y});
  }
  long started(const char* clip) {
    const auto names = mixer().takeStarted();
    return std::count(names.begin(), names.end(), clip);
  }
  // Owns the game; the raw pointers below are borrowed from its scene and are good only while it
  // lives.
  std::unique_ptr<Engine> engine;
  WeatherEngine* weather = nullptr;
  AudioSource* wind = nullptr;
  GameEngine* results = nullptr;
};

TEST_F(LevelSoundsTest, TheWindRisesWithTheWeatherAndDropsWhenItClears) {
  EXPECT_TRUE(wind->isPlaying());
  EXPECT_TRUE(wind->loop);
  weather->StartWithClear();
  run(0.2);
  const float breeze = wind->volume;
  weather->SwitchToSnow(false);
  run(2.5);
  const float snow = wind->volume;
  weather->SwitchToSnow(true);
  // Sampled one second into the switch and again at 2.5 seconds, because a single late reading
  // could not tell a gradual rise from a jump.
  run(1);
  const float rising = wind->volume;
  run(1.5);
  const float gale = wind->volume;
  EXPECT_LT(breeze, snow);
  EXPECT_LT(rising, gale) << "it rises over the switch, not at once";
  EXPECT_LT(snow, gale);
  EXPECT_GT(wind->pitch, 1.1f) << "a gale blows higher";
  weather->SwichToClear();
  run(2.5);
  EXPECT_FLOAT_EQ(wind->volume, breeze);
}

TEST_F(LevelSoundsTest, TheResultsChimeThenTickAsEachFigureCounts) {
  mixer().takeStarted();
  results->LevelFinished(300, false);
  run(0.1);
  EXPECT_EQ(started("MissionComplete"), 1);
  // This ends 2.6 seconds after the finish, still inside the wait; the next run ends at 6.6.
  run(2.5);
  EXPECT_EQ(started("CountUp"), 0) << "the figures wait three seconds";
  run(4);
  EXPECT_EQ(started("CountUp"), 3) << "time, distance and fuel";
}

TEST_F(LevelSoundsTest, AFailureSoundsItsOwnClip) {
  mixer().takeStarted();
  results->LevelFailed();
  run(0.1);
  EXPECT_EQ(started("MissionFailed"), 1);
  EXPECT_EQ(started("MissionComplete"), 0);
}

// Listened by numbers: full throttle in a gale, then the results over the storm.
TEST_F(LevelSoundsTest, NothingClipsAtTheLoudestMoments) {
  weather->StartWithSnow(true);
  press("Canvas/Controls/Gas");
  // The first second is left out of the measurement, so the mean is taken with the storm and
  // throttle already under way.
  run(1);
  const Heard storm = run(3);
  results->LevelFinished(300, true);
  const Heard win = run(7);
  std::cout << "storm at full throttle: peak " << storm.peak << ", level " << storm.level
            << "; results over the storm: peak " << win.peak << ", level " << win.level << "\n";
  // Without this floor a silent mixer would pass both peak limits.
  EXPECT_GT(storm.level, 0.02f) << "heard at all";
  EXPECT_LT(storm.peak, 0.99f);
  EXPECT_LT(win.peak, 0.99f);
}

// The course and every map: what the generators wire in, so none of them plays silent.
TEST(DrivingScenesSoundTest, EachTicksItsButtonsBlowsItsWindAndSoundsItsResults) {
  for (const char* name : {"TutorialScene", "Level_0_lightmap_progress", "Uphill_Optimization", "village_env_optimized",
                           "Mountain_to_field_Optimised"}) {
    SCOPED_TRACE(name);
    auto engine = startGame(name, 0);
    ASSERT_NE(engine, nullptr);
    // The wind has to be playing after this single frame.
    engine->runFrame(1.0f / 60);
    Scene& scene = engine->scene();
    auto* ui = scene.findPath("Canvas")->getComponent<UiSounds>();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->tap && ui->tap->pcm);
    auto* wind = scene.findPath("Wind")->getComponent<WindBed>();
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->_we.get(), scene.findFirst<WeatherEngine>());
    EXPECT_TRUE(wind->sceneObject().getComponent<AudioSource>()->isPlaying());
    auto* results = scene.findFirst<GameEngine>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->_as);
    ASSERT_EQ(results->_clips.size(), 3u);
    for (const auto& clip : results->_clips) EXPECT_TRUE(clip && clip->pcm);
  }
}

}  // namespace
}  // namespace snow::test
