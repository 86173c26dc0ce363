// Vehicles gather snow: the cover mesh's growth.
#include <gtest/gtest.h>

#include "app/game.h"
#include "tests/support/engine_fixture.h"
#include "weather/SnowOnCar.h"

namespace snow::test {
namespace {

// Steps a snow cover through growing and melting at 0.05 s a frame, checking its scale and that it
// switches itself off at either end.
class SnowCoverTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
};

TEST_F(SnowCoverTest, HalfGrownCoverReachesFullHeightInThirtySecondsThenStops) {
  SceneObject& o = scene().createObject("Cover");
  auto& s = o.addComponent<SnowOnCar>();
  s.Snow = true;
  s.Scaler = 0.5f;
  // Growth is 1/60 a second, so 15 s adds 0.25 to the starting 0.5.
  runSeconds(15, 0.05f);
  EXPECT_NEAR(s.Scaler, 0.75f, 1e-3);
  EXPECT_NEAR(o.transform().localScale().y, 0.75f, 1e-3);
  EXPECT_EQ(o.transform().localScale().x, 1);
  runSeconds(15.1, 0.05f);
  EXPECT_EQ(s.Scaler, 1);
  runFrames(1);
  EXPECT_FALSE(s.enabled());
  s.Snow = false;
  // The cover disabled itself when full, so it must be enabled again to melt.
  s.setEnabled(true);
  runSeconds(61, 0.05f);
  EXPECT_EQ(s.Scaler, 0);
  EXPECT_FALSE(s.enabled());
}

}  // namespace
}  // namespace snow::test
