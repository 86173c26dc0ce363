// The mixer heard headless: loops, one-shots, pitch, volume, the master volume and distance
// and side from the main camera, measured from what it mixes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/asset.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/wav.h"
#include "platform/render/camera.h"
#include "platform/render_settings.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

class AudioMixerTest : public EngineFixture {
 protected:
  /// A clip of `seconds` at constant level `value` (so the mix's level is the gain itself).
  AudioClip& clip(const std::string& name, float seconds, float value = 1) {
    auto pcm = std::make_shared<AudioPcm>();
    pcm->sampleRate = 22050;
    pcm->samples.assign(static_cast<std::size_t>(seconds * 22050), value);
    AudioClip& c = engine->assets().add<AudioClip>(name);
    c.length = pcm->length();
    c.pcm = pcm;
    return c;
  }
  AudioSource& source(const std::string& name, AudioClip* c, bool loop, Vec3 at = {}) {
    SceneObject& o = scene().createObject(name);
    o.setActive(false);  // set up as content would be, then woken: it plays on awake
    o.transform().setPosition(at);
    auto& s = o.addComponent<AudioSource>();
    s.clip = c;
    s.loop = loop;
    o.setActive(true);
    return s;
  }
  /// A listener at the origin looking along +z (its right is +x).
  void listener() { scene().createObject("Camera").addComponent<Camera>(); }
  AudioMixer& mixer() { return AudioMixer::of(*engine); }
  // Heard from the start: without an output it would only keep the voices' places.
  void SetUp() override {
    EngineFixture::SetUp();
    mixer().hearHeadless(true);
  }
  /// A clip of `seconds` whose first half sounds at 1 and second half at 0.25.
  AudioClip& twoLevels(const std::string& name, float seconds) {
    auto pcm = std::make_shared<AudioPcm>();
    pcm->sampleRate = 22050;
    const auto n = static_cast<std::size_t>(seconds * 22050);
    pcm->samples.assign(n / 2, 1.0f);
    pcm->samples.resize(n, 0.25f);
    AudioClip& c = engine->assets().add<AudioClip>(name);
    c.length = pcm->length();
    c.pcm = pcm;
    return c;
  }
};

TEST_F(AudioMixerTest, HeadlessMixingKeepsTimeExactlyAndStaysSilentWithNothingPlaying) {
  AudioMixer& m = mixer();  // registers it: from this frame on it mixes
  runFrames(60);
  EXPECT_EQ(m.framesMixed(), AudioMixer::kHeadlessRate);  // one second, no frame lost to rounding
  EXPECT_EQ(mixer().level(), 0);
  runFrames(7, 0.1f);
  EXPECT_EQ(mixer().framesMixed(), AudioMixer::kHeadlessRate * 17 / 10);
}

TEST_F(AudioMixerTest, VolumeAndMasterVolumeScaleWhatIsHeard) {
  AudioSource& s = source("Hum", &clip("Hum", 1), true);
  struct Case {
    float volume, master, expected;
  };
  for (Case c : {Case{1, 1, 1}, Case{0.5f, 1, 0.5f}, Case{1, 0.25f, 0.25f}, Case{0.5f, 0.5f, 0.25f}, Case{2, 1, 1},
                 Case{std::nanf(""), 1, 0}}) {
    s.volume = c.volume;
    mixer().setMasterVolume(c.master);
    runFrames(2);  // the first frame glides from the old gain
    EXPECT_NEAR(mixer().level(), c.expected, 1e-4f) << c.volume << " × " << c.master;
  }
}

TEST_F(AudioMixerTest, LoopsGoOnOneShotsAndUnloopedClipsEnd) {
  AudioSource& loop = source("Loop", &clip("Short", 0.1f, 0.5f), true);
  runSeconds(1);
  EXPECT_NEAR(mixer().level(), 0.5f, 1e-4f);
  loop.stop();
  runFrames(1);
  EXPECT_EQ(mixer().level(), 0);

  AudioSource& once = source("Once", &clip("Once", 0.1f), false);
  runFrames(3);
  EXPECT_GT(mixer().level(), 0.9f);
  runFrames(5);  // 0.13 s in
  EXPECT_EQ(mixer().level(), 0);
  EXPECT_FALSE(once.isPlaying());

  once.playOneShot(&clip("Clunk", 0.05f, 0.8f));
  once.playOneShot(engine->assets().find<AudioClip>("Clunk"));  // two at once add up
  runFrames(1);
  EXPECT_NEAR(mixer().peak(), 1.0f, 1e-6f);  // 1.6 clipped at full scale
  runFrames(3);
  EXPECT_EQ(mixer().level(), 0);
}

TEST_F(AudioMixerTest, PitchPlaysFasterAndSlower) {
  AudioClip& c = clip("Tone", 0.2f);
  for (float pitch : {0.5f, 1.0f, 2.0f}) {
    AudioSource& s = source("Tone", &c, false);
    s.pitch = pitch;
    int frames = 0;
    for (runFrames(1); mixer().level() > 0 && frames < 100; runFrames(1)) ++frames;
    EXPECT_NEAR(frames + 1, 0.2f / pitch * 60, 1.5f) << pitch;
    scene().destroy(s.sceneObject());
    runFrames(1);
  }
}

TEST_F(AudioMixerTest, DistanceAndSideFromTheMainCamera) {
  listener();
  AudioClip& c = clip("Engine", 1);
  AudioSource& s = source("Engine", &c, true);
  s.spatialBlend = 1;
  s.minDistance = 5;
  s.maxDistance = 100;
  struct Case {
    Vec3 at;
    float expected;
  };
  for (Case k : {Case{{0, 0, 5}, 1}, Case{{0, 0, 2}, 1}, Case{{0, 0, 20}, 0.25f}, Case{{0, 0, 50}, 0.1f},
                 Case{{0, 0, 100}, 0}, Case{{0, 0, 500}, 0}}) {
    s.transform().setPosition(k.at);
    runFrames(2);
    EXPECT_NEAR(mixer().level(), k.expected, 1e-3f) << k.at.z;
  }
  // To the camera's right: louder on the right.
  s.transform().setPosition({10, 0, 0});
  runFrames(2);
  EXPECT_GT(mixer().levelRight(), 2 * mixer().levelLeft());
  // A flat sound (the user interface) is the same everywhere.
  s.spatialBlend = 0;
  s.transform().setPosition({0, 0, 80});
  runFrames(2);
  EXPECT_NEAR(mixer().levelLeft(), 1, 1e-4f);
  EXPECT_NEAR(mixer().levelRight(), 1, 1e-4f);
}

TEST_F(AudioMixerTest, OnlyActiveSourcesSoundAndGoneOnesAreForgotten) {
  AudioSource& s = source("Hum", &clip("Hum", 1), true);
  runFrames(2);
  ASSERT_GT(mixer().level(), 0.9f);
  s.sceneObject().setActive(false);
  runFrames(1);
  EXPECT_EQ(mixer().level(), 0);
  s.play();  // what a vehicle asks of a silenced source each frame
  EXPECT_FALSE(s.isPlaying());
  runFrames(1);
  EXPECT_EQ(mixer().level(), 0);
  s.sceneObject().setActive(true);  // plays on awake again, gliding in
  runFrames(2);
  EXPECT_GT(mixer().level(), 0.9f);
  EXPECT_EQ(mixer().sourceCount(), 1);
  scene().destroy(s.sceneObject());
  runFrames(2);
  EXPECT_EQ(mixer().sourceCount(), 0);
  EXPECT_EQ(mixer().level(), 0);
}

// Unheard, nothing is mixed, yet a voice heard later goes on from where it would be.
TEST_F(AudioMixerTest, UnheardVoicesKeepTheirPlace) {
  AudioMixer& m = AudioMixer::of(*engine);
  struct Case {
    float pitch;
    bool loop;
    double unheard;  // s before anyone listens
    float expected;  // level once heard
  };
  // A 1 s clip: 1 for its first half, 0.25 for its second.
  for (Case c : {Case{1, false, 0.2, 1}, Case{1, false, 0.7, 0.25f}, Case{2, false, 0.3, 0.25f}, Case{1, false, 1.2, 0},
                 Case{1, true, 1.2, 1}, Case{1, true, 1.7, 0.25f}, Case{0.5f, true, 1.2, 0.25f}}) {
    m.hearHeadless(false);
    AudioSource& s = source("Voice", &twoLevels("Voice", 1), c.loop);
    s.pitch = c.pitch;
    runSeconds(c.unheard);
    EXPECT_EQ(m.level(), 0) << "mixed though nobody listens";
    m.hearHeadless(true);
    runFrames(2);  // the first heard frame fades in
    EXPECT_NEAR(m.level(), c.expected, 1e-3f)
        << "pitch " << c.pitch << ", loop " << c.loop << ", " << c.unheard << " s";
    scene().destroy(s.sceneObject());
    runFrames(1);
  }
}

// An output takes what it asks for, as it was mixed.
class RecordingOutput : public AudioOutput {
 public:
  int sampleRate() const override { return 48000; }
  int framesWanted(float dt) override { return static_cast<int>(dt * 48000) + 10; }
  void submit(const float* stereo, int frames) override { got.insert(got.end(), stereo, stereo + 2 * frames); }
  std::vector<float> got;
};

TEST_F(AudioMixerTest, AnOutputGetsTheFramesItAsksForAtItsRate) {
  RecordingOutput out;
  mixer().setOutput(&out);
  AudioSource& s = source("Hum", &clip("Hum", 1, 0.5f), true);
  s.volume = 1;
  runFrames(3);
  mixer().setOutput(nullptr);
  EXPECT_EQ(out.got.size(), 3u * 2 * (800 + 10));
  EXPECT_NEAR(out.got.back(), 0.5f, 1e-4f);
  runFrames(1);  // detached: nothing more arrives
  EXPECT_EQ(out.got.size(), 3u * 2 * (800 + 10));
}

}  // namespace
}  // namespace snow::test
