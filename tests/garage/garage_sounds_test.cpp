// The garage heard headless: its music, under the listener's volume, and the interface's sounds
// over it without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/audio/audio_mixer.h"
#include "platform/scene.h"
#include "platform/ui/ui_sounds.h"
#include "tests/support/game_fixture.h"

namespace snow::test {
namespace {

struct Heard {
  float peak = 0, level = 0;
};

Heard listen(Engine& engine, double seconds) {
  Heard h;
  const long n = std::lround(seconds * 60);
  for (long i = 0; i < n; ++i) {
    engine.runFrame(1.0f / 60);
    h.peak = std::max(h.peak, AudioMixer::of(engine).peak());
    h.level += AudioMixer::of(engine).level() / static_cast<float>(n);
  }
  return h;
}

TEST(GarageSoundsTest, TheMusicFollowsTheVolumeAndTheInterfaceSitsOverItWithoutClipping) {
  auto engine = startGame("Garage", 0);
  ASSERT_NE(engine, nullptr);
  AudioMixer& mixer = AudioMixer::of(*engine);
  mixer.hearHeadless(true);
  listen(*engine, 0.5);
  const Heard music = listen(*engine, 4);
  EXPECT_GT(music.level, 0.01f) << "the music is heard";
  mixer.setMasterVolume(0.25f);
  const Heard quiet = listen(*engine, 4);
  // Another stretch of the tune: its level differs a little from bar to bar.
  EXPECT_NEAR(quiet.level / music.level, 0.25f, 0.08f);
  mixer.setMasterVolume(1);
  auto* ui = engine->scene().findFirst<UiSounds>();
  ASSERT_NE(ui, nullptr);
  ui->Confirm();
  ui->Tap();
  const Heard busy = listen(*engine, 1);
  std::cout << "music: peak " << music.peak << ", level " << music.level << "; music with a purchase and a tap: peak "
            << busy.peak << ", level " << busy.level << "\n";
  EXPECT_GT(busy.peak, music.peak);
  EXPECT_LT(busy.peak, 0.99f);
}

}  // namespace
}  // namespace snow::test
