// The map's low-fuel watch: the warning below 25 units, the get-fuel controls below 1, and a
// retry of a failed video load.
#include <gtest/gtest.h>

#include "ads/RewardedAd.h"
#include "garage/FuelListener.h"
#include "platform/ads/ad_service.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Checks what a FuelListener shows for a given tank level and that it can ask for a video again.
// SetUp builds the level and vehicle, then one object holding both a RewardedAd and the listener.
// The tests set car->tankLevel or the ad outcomes, let time run and read the objects' active
// state.
class FuelListenerTest : public MissionFixture {
 protected:
  void prepare() override { ads = &engine->services().add<AdService>(*engine, AdService::Timing{0.5f, 2.0f, 1.0f}); }
  void SetUp() override {
    MissionFixture::SetUp();
    buildLevel();
    buildVehicle();
    SceneObject& o = object("FuelWatch");
    rwd = &o.addComponent<RewardedAd>();
    fl = &o.addComponent<FuelListener>();
    fl->_fuelWarning = &object("FuelWarning", canvas, false);
    fl->_fuelButtons = &object("FuelButtons", canvas, false);
    runFrames(1);
  }
  AdService* ads = nullptr;
  RewardedAd* rwd = nullptr;
  FuelListener* fl = nullptr;
};

TEST_F(FuelListenerTest, TheWarningShowsBelowTwentyFiveAndTheVideoOfferBelowOne) {
  // SetUp never assigns these two links, so the listener has found the vehicle and the ad itself.
  EXPECT_EQ(fl->_car.get(), car);
  EXPECT_EQ(fl->_rwd.get(), rwd);
  struct Case {
    float tank;
    bool warning, buttons;
  } cases[] = {{100, false, false}, {25, false, false}, {24.9f, true, false}, {1, true, false},
               {0.99f, true, true}, {0.5f, true, true}, {0, true, true},      {115, false, false}};
  // One listener goes through the rows in order, so 115 after 0 also shows both objects going off
  // again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tank);
    car->tankLevel = c.tank;
    runFrames(1);
    EXPECT_EQ(fl->_fuelWarning->activeSelf(), c.warning);
    EXPECT_EQ(fl->_fuelButtons->activeSelf(), c.buttons);
  }
}

TEST_F(FuelListenerTest, TryRequestAsksAgainAfterAFailedLoad) {
  ads->setOutcomes({false, AdShowOutcome::Rewards});
  rwd->RequestRewardBasedVideo();
  runSeconds(0.6);
  ASSERT_FALSE(rwd->_adLoaded);
  ads->setOutcomes({});
  runSeconds(1);
  EXPECT_FALSE(rwd->_adLoaded) << "no retry of its own";
  fl->tryRequest();
  runSeconds(0.6);
  EXPECT_TRUE(rwd->_adLoaded);
}

}  // namespace
}  // namespace snow::test
