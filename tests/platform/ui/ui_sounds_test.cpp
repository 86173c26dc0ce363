// Interface sounds and the purchase flash: a tapped button is heard through the nearest canvas
// sounds above it, through the mixer, and a flash fades out and hides.
#include <gtest/gtest.h>

#include <memory>

#include "platform/asset.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/wav.h"
#include "platform/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/flash.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_sounds.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Taps buttons and plays a flash, then reads the results from the mixer and from the image's
// alpha. Each tap returns the names of the sounds the mixer started since the list was last taken,
// so a test compares names rather than audio. Which sound a button gets depends on the objects
// above it: canvases and panels are built with or without sounds of their own.
class UiSoundsTest : public EngineFixture {
 protected:
  AudioClip& clip(const std::string& name) {
    auto pcm = std::make_shared<AudioPcm>();
    pcm->sampleRate = 22050;
    // 2205 samples at 22050 a second are a tenth of a second of sound.
    pcm->samples.assign(2205, 0.5f);
    AudioClip& c = engine->assets().add<AudioClip>(name);
    c.length = pcm->length();
    c.pcm = pcm;
    return c;
  }
  SceneObject& canvas(const std::string& name, const char* tap) {
    SceneObject& o = scene().createObject(name, nullptr, true);
    o.addComponent<Canvas>();
    // A null tap gives a canvas with no sounds at all, for the silent case.
    if (tap) {
      // Must not start by itself, or its start would turn up among those of the taps.
      o.addComponent<AudioSource>().playOnAwake = false;
      o.addComponent<UiSounds>().tap = &clip(tap);
    }
    return o;
  }
  Button& button(SceneObject& parent, Vec2 pos) {
    SceneObject& o = scene().createObject("Button", &parent, true);
    o.rectTransform()->setAnchors({0, 0}, {0, 0});
    o.rectTransform()->setSizeDelta({80, 80});
    o.rectTransform()->setAnchoredPosition(pos);
    o.addComponent<Image>();
    return o.addComponent<Button>();
  }
  std::vector<std::string> tap(Vec2 p) {
    engine->input().queuePointerDown(1, p);
    runFrames(1);
    engine->input().queuePointerUp(1, p);
    runFrames(1);
    return AudioMixer::of(*engine).takeStarted();
  }
  using Names = std::vector<std::string>;
};

TEST_F(UiSoundsTest, AButtonTicksThroughTheNearestSoundsAboveItWhileItCanBeTapped) {
  SceneObject& menu = canvas("Menu", "Tap");
  Button& plain = button(menu, {100, 100});
  // A panel of its own sounds inside the same canvas: its buttons use those.
  SceneObject& panel = scene().createObject("Panel", &menu, true);
  // Stretched over the whole canvas, so the button inside keeps canvas coordinates.
  panel.rectTransform()->setAnchors({0, 0}, {1, 1});
  panel.rectTransform()->setSizeDelta({0, 0});
  panel.addComponent<AudioSource>().playOnAwake = false;
  panel.addComponent<UiSounds>().tap = &clip("Soft");
  button(panel, {300, 100});
  SceneObject& silent = canvas("Silent", nullptr);
  button(silent, {500, 100});
  // Throws away whatever was started during set-up, so the first tap is compared with its own
  // sounds only.
  AudioMixer::of(*engine).takeStarted();

  EXPECT_EQ(tap({100, 100}), Names{"Tap"});
  EXPECT_EQ(menu.getComponent<AudioSource>()->lastOneShot()->name(), "Tap");
  EXPECT_EQ(tap({300, 100}), Names{"Soft"});
  EXPECT_EQ(tap({500, 100}), Names{}) << "no sounds above it: silent";
  plain.interactable = false;
  EXPECT_EQ(tap({100, 100}), Names{}) << "a disabled button does nothing, not even tick";
  plain.interactable = true;
  // Only the sounds go off; the button itself can still be tapped.
  menu.getComponent<UiSounds>()->setEnabled(false);
  EXPECT_EQ(tap({100, 100}), Names{}) << "switched-off sounds are not heard";
}

TEST_F(UiSoundsTest, AFlashShowsAtItsPeakFadesAndHidesAgain) {
  SceneObject& item = canvas("Menu", nullptr);
  SceneObject& o = scene().createObject("Flash", &item, true);
  Image& image = o.addComponent<Image>();
  Flash& flash = o.addComponent<Flash>();
  flash.duration = 0.5f;
  flash.peak = 0.8f;
  // Hidden beforehand, so it is Play() that has to bring the object back.
  o.setActive(false);

  flash.Play();
  EXPECT_TRUE(o.activeSelf());
  EXPECT_FLOAT_EQ(image.color.a, 0.8f);
  runSeconds(0.25);
  EXPECT_GT(image.color.a, 0.05f);
  EXPECT_LT(image.color.a, 0.5f);
  flash.Play();  // bought again while it fades: from the top
  EXPECT_FLOAT_EQ(image.color.a, 0.8f);
  // Longer than the full 0.5 s, counted from the second Play().
  runSeconds(0.55);
  EXPECT_FALSE(o.activeSelf());
  EXPECT_EQ(flash.left(), 0);
}

}  // namespace
}  // namespace snow::test
