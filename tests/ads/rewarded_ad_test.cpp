// The rewarded video's button and rewards, against the rewarded-video stand-in.
#include <gtest/gtest.h>

#include "ads/RewardedAd.h"
#include "platform/ads/rewarded_video.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

class RewardedAdTest : public MissionFixture {
 protected:
  void prepare() override { video = &engine->services().add<RewardedVideoService>(*engine, 0.5f, 2.0f); }
  void SetUp() override {
    MissionFixture::SetUp();
    keys::CarId.set(prefs(), 2);
    buildLevel();
    buildVehicle();
    SceneObject& o = object("Ads");
    ad = &o.addComponent<RewardedAd>();
    ad->BonusButton = &object("BonusButton", canvas);
    ad->AdError = &object("AdError", canvas, false);
    runFrames(1);
  }
  RewardedVideoService* video = nullptr;
  RewardedAd* ad = nullptr;
};

TEST_F(RewardedAdTest, TheButtonShowsOnlyWhileAVideoIsReadyAndAFuelVideoAddsTwentyFive) {
  EXPECT_FALSE(ad->BonusButton->activeSelf());
  ad->WatchAd(0);
  EXPECT_TRUE(ad->AdError->activeSelf());
  runSeconds(0.6);
  EXPECT_TRUE(ad->BonusButton->activeSelf());
  car->tankLevel = 90;
  ad->WatchAd(0);
  runSeconds(2.1);
  EXPECT_FLOAT_EQ(car->tankLevel, 115);
  EXPECT_FLOAT_EQ(keys::fuel(2).get(prefs()), 100);
  EXPECT_FALSE(logHas("outside what it may hold")) << "a topped-up tank is no fault to report";
  EXPECT_TRUE(logHas("HandleRewardBasedVideoRewarded event received for 10 coins"));
  EXPECT_FALSE(ad->BonusButton->activeSelf());  // loading the next one
  runSeconds(0.6);
  EXPECT_TRUE(ad->BonusButton->activeSelf());
}

TEST_F(RewardedAdTest, AnExtraRewardVideoAfterAMissionOfOneThousandAddsFiveHundred) {
  SceneObject& runner = object("Runner");
  auto& qm = runner.addComponent<QuestManger>();
  qm._GE = ge;
  QuestManger::Quests q;
  q.Price = 1000;
  qm.QuestList.push_back(q);
  qm.OnQuest = true;
  qm.LevelFinished();
  EXPECT_EQ(keys::Coins.get(prefs()), 1000);
  runSeconds(0.6);
  ad->WatchAd(1);
  runSeconds(2.1);
  EXPECT_EQ(keys::Coins.get(prefs()), 1500);
  EXPECT_EQ(ge->RewardText->text, "1500");
}

TEST_F(RewardedAdTest, ASkippedVideoPaysNothing) {
  video->setOutcome(RewardedVideoOutcome::Skipped);
  runSeconds(0.6);
  car->tankLevel = 50;
  ad->WatchAd(0);
  runSeconds(2.1);
  EXPECT_FLOAT_EQ(car->tankLevel, 50);
  EXPECT_TRUE(logHas("HandleRewardBasedVideoClosed event received"));
}

}  // namespace
}  // namespace snow::test
