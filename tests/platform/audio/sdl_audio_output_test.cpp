// The window front end's sound device, on SDL's silent driver, and without any device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl_audio_output.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

class SdlAudioOutputTest : public EngineFixture {};

TEST_F(SdlAudioOutputTest, OpensOnTheSilentDriverAndKeepsAShortQueue) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto out = SdlAudioOutput::open(*engine);
  if (!out) GTEST_SKIP() << "no SDL audio here";
  EXPECT_EQ(AudioMixer::of(*engine).output(), out.get());
  EXPECT_GT(out->sampleRate(), 0);
  // A frame asks for a few frames' worth ahead, never seconds.
  int wanted = out->framesWanted(1.0f / 60);
  EXPECT_GT(wanted, out->sampleRate() / 60);
  EXPECT_LT(wanted, out->sampleRate() / 3);
  runFrames(30);
  EXPECT_GT(AudioMixer::of(*engine).framesMixed(), 0);
  out.reset();
  EXPECT_EQ(AudioMixer::of(*engine).output(), nullptr);
  runFrames(1);  // mixes on headless
}

TEST_F(SdlAudioOutputTest, NoDeviceMeansSilenceNotAStop) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto out = SdlAudioOutput::open(*engine);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(logHas("playing silent"));
  EXPECT_EQ(AudioMixer::of(*engine).output(), nullptr);
  runFrames(5);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace snow::test
