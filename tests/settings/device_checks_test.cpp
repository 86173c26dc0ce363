// The components that adapt a freshly loaded scene to the device and the saved settings.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/device_info.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/post_process_volume.h"
#include "platform/ui/text.h"
#include "settings/GlCheck.h"
#include "settings/Settings.h"
#include "settings/alisingtoggle.h"
#include "settings/shadowChecker.h"
#include "settings/typecpusstats.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Each test puts the component it checks on a new object, runs one frame so that its start-up code
// acts, and then reads what it left in the saved keys, the lights, the camera, the volume profile
// or a text. The device's figures and the saved keys have to be set before that frame. Within one
// test the scene and the saves carry over from case to case, so the order of the cases matters and
// some state is put back by hand.
class DeviceChecksTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  template <class T>
  T& starter() {
    return scene().createObject("Checks").addComponent<T>();
  }
  Light& light(const std::string& name, Light::Shadows shadows) {
    Light& l = scene().createObject(name).addComponent<Light>();
    l.shadows = shadows;
    return l;
  }
};

TEST_F(DeviceChecksTest, OnlyTheDesktopInterfaceVersionThreeMarksTheDeviceForGood) {
  struct Case {
    const char* version;
    bool marks;
  };
  for (Case c : {Case{"OpenGL ES 3.0 V@415.0", false}, Case{"OpenGL 3.0 Mesa 20.0.8", true},
                 Case{"OpenGL 4.5 (Core Profile) Mesa 22.3.6", false}, Case{"headless", false}}) {
    EXPECT_EQ(GlCheck::cannotSnow(c.version), c.marks) << c.version;
  }
  engine->device().gpuVersion = "OpenGL ES 3.0 V@415.0";
  starter<GlCheck>();
  runFrames(1);
  // Asked with exists rather than get, so that a key written as 0 would fail too: this interface
  // must leave nothing in the save.
  EXPECT_FALSE(keys::CantSnow.exists(engine->prefs()));
  EXPECT_TRUE(logHas("OpenGL ES 3.0 V@415.0"));
  engine->device().gpuVersion = "OpenGL 3.0 Mesa 20.0.8";
  starter<GlCheck>();
  runFrames(1);
  EXPECT_EQ(keys::CantSnow.get(engine->prefs()), 1);
  // A later scene on a capable interface does not take it back.
  engine->device().gpuVersion = "OpenGL 4.5";
  starter<GlCheck>();
  runFrames(1);
  EXPECT_EQ(keys::CantSnow.get(engine->prefs()), 1);
}

TEST_F(DeviceChecksTest, SavedShadowsGoToEveryLightAndOnlyZeroReachesIgnoredOnes) {
  struct Case {
    bool save;
    int saved;
    Light::Shadows plain, ignored;
  };
  // The case without a saved key has to come first, since nothing removes the key once a later
  // case has written it. Each case adds two lights of its own and looks only at those, both
  // starting Soft: with 1 saved, the plain one turns Hard while IgnoreShadow keeps its Soft.
  for (Case c : {Case{false, 0, Light::Shadows::None, Light::Shadows::None},
                 Case{true, 1, Light::Shadows::Hard, Light::Shadows::Soft},
                 Case{true, 3, Light::Shadows::Soft, Light::Shadows::Soft}}) {
    if (c.save) keys::Shadow.set(engine->prefs(), c.saved);
    Light& plain = light("Sun", Light::Shadows::Soft);
    Light& ignored = light("IgnoreShadow", Light::Shadows::Soft);
    starter<shadowChecker>();
    runFrames(1);
    EXPECT_EQ(plain.shadows, c.plain) << c.saved;
    EXPECT_EQ(ignored.shadows, c.ignored) << c.saved;
  }
}

TEST_F(DeviceChecksTest, SavedAntiAliasingGoesToTheMainCameraAndTheEffectsAlways) {
  VolumeProfile profile{"Post"};
  profile.effects = {{"ColorLookup", false, {}, ""}, {"DepthOfField", true, {}, "Bokeh"}};
  Settings& settings = scene().createObject("Settings").addComponent<Settings>();
  settings.sceneObject().setActive(false);
  settings.volumeProfile = &profile;
  keys::Lut.set(engine->prefs(), 1);
  Camera& camera = scene().createObject("Camera").addComponent<Camera>();
  struct Case {
    int saved;
    bool before, after;
  };
  // A saved 5 is neither off (0) nor on (1), so the camera keeps what it had; it is tried from
  // both states to show that.
  for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{5, true, true}, Case{5, false, false}}) {
    keys::Aa.set(engine->prefs(), c.saved);
    camera.antiAliasing = c.before;
    // Put back to off because the case before has switched it on; otherwise the check after the
    // frame would pass on that leftover.
    profile.find("ColorLookup")->active = false;
    starter<alisingtoggle>()._set = &settings;
    runFrames(1);
    EXPECT_EQ(camera.antiAliasing, c.after) << c.saved;
    EXPECT_TRUE(profile.find("ColorLookup")->active) << c.saved;
    EXPECT_FALSE(profile.find("DepthOfField")->active) << c.saved;
  }
}

TEST_F(DeviceChecksTest, TheProcessorIsShownAsTheSystemReportsIt) {
  engine->device().cpuMhz = 2499;
  engine->device().cpuCount = 6;
  auto& stats = starter<typecpusstats>();
  stats._freq = &scene().createObject("Freq", nullptr, true).addComponent<Text>();
  stats._count = &scene().createObject("Count", nullptr, true).addComponent<Text>();
  runFrames(1);
  EXPECT_EQ(stats._freq->text, "2499");
  EXPECT_EQ(stats._count->text, "6");
}

}  // namespace
}  // namespace snow::test
