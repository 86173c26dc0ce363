// The map's two snow set-ups and the switch between them.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/VehicleController.h"
#include "weather/SnowEffectToggle.h"
#include "weather/TexturePainter.h"

namespace snow::test {
namespace {

// Builds a small map by hand and checks which of two snow set-ups is active, and whether the
// vehicle's painter is enabled along with the full one. Preferences are saved before build() and
// the first frame, because the choice is made in that frame; later changes go through the toggle.
class SnowSetUpTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  /// A map with both set-ups, an idle vehicle carrying a painter, and the switch, not yet
  /// started: `keys` are saved first.
  void build(bool withPainter = true) {
    fresh = &scene().createObject("SnowNew");
    plain = &scene().createObject("SnowLegacy");
    SceneObject& car = scene().createObject("Truck");
    // There is no ground here, so without this the truck would fall.
    car.addComponent<Rigidbody>().useGravity = false;
    car.addComponent<BoxCollider>();
    car.addComponent<VehicleController>();
    // Without a painter the pointer stays null, and such a test must not read it.
    if (withPainter) painter = &car.addComponent<TexturePainter>();
    toggle = &scene().createObject("SnowSetUp").addComponent<SnowEffectToggle>();
    toggle->_New = fresh;
    toggle->_Legacy = plain;
  }
  SceneObject* fresh = nullptr;
  SceneObject* plain = nullptr;
  TexturePainter* painter = nullptr;
  SnowEffectToggle* toggle = nullptr;
};

TEST_F(SnowSetUpTest, TheFirstFrameChoosesFromTheSettingAndTheDevice) {
  struct Case {
    int cantSnow;  // -1: absent
    int snow;
    bool full;
  };
  // The full set-up needs _snow at 1 and cantSnow at anything but 1: a cantSnow of 2 still allows
  // it, while 1 overrides the setting.
  for (Case c : {Case{-1, 1, true}, Case{-1, 0, false}, Case{0, 1, true}, Case{1, 1, false}, Case{1, 0, false},
                 Case{2, 1, true}}) {
    SCOPED_TRACE("cantSnow " + std::to_string(c.cantSnow) + ", _snow " + std::to_string(c.snow));
    // Restarting comes first, since the preferences and the scene used below belong to the new
    // engine.
    restartEngine();
    if (c.cantSnow >= 0) keys::CantSnow.set(engine->prefs(), c.cantSnow);
    keys::Snow.set(engine->prefs(), c.snow);
    build();
    runFrames(1);
    EXPECT_EQ(fresh->activeSelf(), c.full);
    EXPECT_EQ(plain->activeSelf(), !c.full);
    EXPECT_EQ(painter->enabled(), c.full);
  }
}

TEST_F(SnowSetUpTest, TheSettingsScreenSwitchesBothWaysLive) {
  keys::Snow.set(engine->prefs(), 0);
  build();
  runFrames(1);
  ASSERT_FALSE(painter->enabled());
  // The map starts switched off, so each of the three passes is a real change.
  for (bool on : {true, false, true}) {
    toggle->ToogleSnowEffect(on);
    runFrames(1);
    EXPECT_EQ(fresh->activeSelf(), on);
    EXPECT_EQ(plain->activeSelf(), !on);
    EXPECT_EQ(painter->enabled(), on);
  }
}

TEST_F(SnowSetUpTest, AVehicleWithoutAPainterStillSwitchesTheSetUpAndSaysSo) {
  keys::Snow.set(engine->prefs(), 1);
  build(false);
  // The missing painter must only be logged, not stop the two set-ups from being switched.
  runFrames(1);
  EXPECT_TRUE(fresh->activeSelf());
  EXPECT_FALSE(plain->activeSelf());
  EXPECT_TRUE(logHas("no vehicle controller with a TexturePainter"));
}

}  // namespace
}  // namespace snow::test
