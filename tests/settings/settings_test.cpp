// The settings' post-processing switches.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/render/post_process_volume.h"
#include "settings/Settings.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Runs Settings against saved integers and a two-effect profile, then reads back which effects are
// active and in which mode. SetUp hands it a profile with ColorLookup on and DepthOfField off.
// SetVolume takes its switches from the prefs, so keys are written before it is called. The last
// test adds a PostProcessVolume to the scene, whose profile then takes the place of the assigned
// one.
class SettingsTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void SetUp() override {
    EngineFixture::SetUp();
    profile.effects = {{"ColorLookup", true, {}, ""}, {"DepthOfField", false, {}, "Bokeh"}};
    settings = &scene().createObject("Settings").addComponent<Settings>();
    settings->volumeProfile = &profile;
  }
  PostEffect& lut() { return *profile.find("ColorLookup"); }
  PostEffect& dof() { return *profile.find("DepthOfField"); }
  VolumeProfile profile{"Post"};
  Settings* settings = nullptr;
};

TEST_F(SettingsTest, OnlyOneSwitchesAnEffectOn) {
  struct Case {
    int lutValue, bloomValue;
    bool lutOn, dofOn;
  };
  // Only 1 means on: {0, 1} gives the lookup off and depth of field on, and {2, 2} turns both off.
  for (Case c : {Case{1, 1, true, true}, Case{0, 0, false, false}, Case{0, 1, false, true}, Case{2, 2, false, false}}) {
    keys::Lut.set(engine->prefs(), c.lutValue);
    keys::Bloom.set(engine->prefs(), c.bloomValue);
    settings->SetVolume();
    EXPECT_EQ(lut().active, c.lutOn) << c.lutValue;
    EXPECT_EQ(dof().active, c.dofOn) << c.bloomValue;
  }
}

TEST_F(SettingsTest, TheDepthOfFieldModeChangesAloneAndAProfileWithoutItChangesNothing) {
  settings->GausianDof();
  EXPECT_EQ(dof().mode, "Gaussian");
  EXPECT_FALSE(dof().active);
  settings->BokefDof();
  EXPECT_EQ(dof().mode, "Bokeh");

  profile.effects = {{"ColorLookup", false, {}, ""}};
  keys::Lut.set(engine->prefs(), 1);
  try {
    settings->SetVolume();
    FAIL() << "a profile without depth of field was taken";
  } catch (const NullReferenceError& e) {
    EXPECT_NE(std::string(e.what()).find("DepthOfField"), std::string::npos);
  }
  // Lut was 1, so a lookup still off means the missing effect is noticed before any switch is
  // changed.
  EXPECT_FALSE(profile.find("ColorLookup")->active);
}

TEST_F(SettingsTest, TheSceneVolumesProfileIsTakenAndRememberedWhenTheVolumeGoes) {
  VolumeProfile other{"Other"};
  other.effects = {{"ColorLookup", false, {}, ""}, {"DepthOfField", false, {}, "Gaussian"}};
  SceneObject& v = scene().createObject("Volume");
  v.addComponent<PostProcessVolume>().profile = &other;
  keys::Lut.set(engine->prefs(), 1);
  settings->SetVolume();
  EXPECT_EQ(settings->volumeProfile.get(), &other);
  EXPECT_TRUE(other.find("ColorLookup")->active);
  // With the volume inactive, only the remembered reference can still lead to `other`.
  v.setActive(false);
  settings->BokefDof();
  EXPECT_EQ(other.find("DepthOfField")->mode, "Bokeh");
}

}  // namespace
}  // namespace snow::test
