// The rewarded video's button and rewards, against the ad service's stand-in.
#include <gtest/gtest.h>

#include "ads/InterstitialAD.h"
#include "ads/RewardedAd.h"
#include "platform/ads/ad_service.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Puts a RewardedAd into a level with a vehicle, so that rewards can be checked where they land:
// the car's live tank, its saved fuel, the saved coins and the reward text.
class RewardedAdTest : public MissionFixture {
 protected:
  void prepare() override { ads = &engine->services().add<AdService>(*engine, AdService::Timing{0.5f, 2.0f, 1.0f}); }
  void SetUp() override {
    MissionFixture::SetUp();
    // The tests read the saved fuel back through keys::fuel(2), so this car id and that index must
    // agree.
    keys::CarId.set(prefs(), 2);
    buildLevel();
    buildVehicle();
    ad = &addAd("Ads");
    runFrames(1);
  }
  RewardedAd& addAd(const std::string& name) {
    SceneObject& o = object(name);
    auto& a = o.addComponent<RewardedAd>();
    // The button starts active and the error note inactive; the tests then watch the component
    // switch them.
    a.BonusButton = &object(name + "Button", canvas);
    a.AdError = &object(name + "Error", canvas, false);
    return a;
  }
  /// A runner that has just completed a mission of `price` coins.
  QuestManger& completed(int price) {
    // Finishing the mission pays `price` into the saved coins, which gives the tests a known
    // starting sum. The runner also shares the fixture's `ge`, whose reward text is checked later.
    auto& qm = object("Runner").addComponent<QuestManger>();
    qm._GE = ge;
    QuestManger::Quests q;
    q.Price = price;
    qm.QuestList.push_back(q);
    qm.OnQuest = true;
    qm.LevelFinished();
    return qm;
  }
  AdService* ads = nullptr;
  RewardedAd* ad = nullptr;
};

// Type 0 adds 25 to the tank and type 1 adds 500 coins: from 90 and 1001, a full viewing gives 115
// or 1501. All the other outcomes must leave both as they were.
TEST_F(RewardedAdTest, EachOutcomePaysItsRewardOrNothing) {
  struct Case {
    const char* outcome;
    int rewardType;
    float tankAfter;  // from 90
    int coinsAfter;   // from the 1001 of the mission
    const char* rewardText;
    bool adError;
  } cases[] = {
      // First: the loads after a showing are ready before the next case sets its outcome.
      {"fails-to-load", 0, 90, 1001, "1001", true},
      // The tank may stand over full until its next fuel step; the save keeps a full tank at most.
      {"rewards", 0, 115, 1001, "1001", false},
      {"rewards", 1, 90, 1501, "1501", false},
      {"closes-early", 0, 90, 1001, "1001", false},
      {"closes-early", 1, 90, 1001, "1001", false},
      // Last: the swallowed show leaves its video ready, which a later load reports again.
      {"shows-nothing", 1, 90, 1001, "1001", false},
  };
  completed(1001);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outcome) + " type " + std::to_string(c.rewardType));
    AdOutcomes o;
    ASSERT_FALSE(applyAdOutcome(o, c.outcome));
    ads->setOutcomes(o);
    // The same component and save serve every case, so coins, text and error note are put back
    // first; otherwise one case's reward would carry into the next.
    keys::Coins.set(prefs(), 1001);
    ge->RewardText->text = "1001";
    ad->AdError->setActive(false);
    ad->RequestRewardBasedVideo();
    runSeconds(0.6);
    EXPECT_EQ(ad->_adLoaded, o.loads);
    EXPECT_EQ(ad->BonusButton->activeSelf(), o.loads);
    // The live tank and the saved fuel are separate values, and both are checked after the
    // showing, so both have to start at 90.
    car->tankLevel = 90;
    keys::fuel(2).set(prefs(), 90);
    ad->WatchAd(c.rewardType);
    runSeconds(2.1);
    EXPECT_EQ(ad->RewardType, c.rewardType);
    EXPECT_FLOAT_EQ(car->tankLevel, c.tankAfter);
    // For the tank at 115 the save must hold min(115, 100) = 100, while at 90 the two agree.
    EXPECT_FLOAT_EQ(keys::fuel(2).get(prefs()), std::min(c.tankAfter, 100.0f));
    EXPECT_EQ(keys::Coins.get(prefs()), c.coinsAfter);
    EXPECT_EQ(ge->RewardText->text, c.rewardText);
    EXPECT_EQ(ad->AdError->activeSelf(), c.adError);
  }
  EXPECT_FALSE(logHas("outside what it may hold")) << "a topped-up tank is no fault to report";
  // Checked after the loop because no single case produces every line: the failed load comes from
  // the first case and the reward from the "rewards" ones.
  for (const char* line :
       {"HandleRewardBasedVideoLoaded event received", "HandleRewardBasedVideoOpened event received",
        "HandleRewardBasedVideoStarted event received", "HandleRewardBasedVideoRewarded event received for 10 coins",
        "HandleRewardBasedVideoClosed event received",
        "HandleRewardBasedVideoFailedToLoad event received with message: No fill"})
    EXPECT_TRUE(logHas(line)) << line;
}

// Both components use the same service. The second is preset to the coin reward, so if it reacted
// to the first one's showing, the coins would rise from 1000 to 1500 at once.
TEST_F(RewardedAdTest, TheButtonGoesWhileTheNextVideoLoadsAndTwoComponentsPayOneRewardOnce) {
  RewardedAd& other = addAd("WinAds");
  other.RewardType = 1;
  completed(1000);
  runSeconds(0.6);
  EXPECT_TRUE(ad->BonusButton->activeSelf());
  EXPECT_TRUE(other.BonusButton->activeSelf());
  car->tankLevel = 10;
  ad->WatchAd(0);
  runSeconds(2.1);
  // 10 in the tank plus the 25 of reward type 0.
  EXPECT_FLOAT_EQ(car->tankLevel, 35);
  EXPECT_EQ(keys::Coins.get(prefs()), 1000) << "the other component's extra reward is not paid too";
  EXPECT_FALSE(ad->BonusButton->activeSelf()) << "loading the next one";
  // The showing closed at 2 s and the next load takes 0.5 s: at 2.1 s the button is still hidden,
  // at 2.7 s it is back.
  runSeconds(0.6);
  EXPECT_TRUE(ad->BonusButton->activeSelf());
  other.WatchAd(1);
  runSeconds(2.1);
  // Now the roles are swapped: the 500 coins are paid and the first component must not add another
  // 25 to the tank.
  EXPECT_FLOAT_EQ(car->tankLevel, 35);
  EXPECT_EQ(keys::Coins.get(prefs()), 1500);
}

TEST_F(RewardedAdTest, AnInterstitialIsShownOnlyOnceLoadedAndTheNextIsRequestedWhenItCloses) {
  auto& inter = object("Interstitial").addComponent<InterstitialAD>();
  runFrames(1);
  // Only one frame has passed of the 0.5 s load, so this call must show nothing, and "test2" must
  // stay out of the log.
  inter.ShowAd();
  EXPECT_FALSE(logHas("test2")) << "nothing is ready yet";
  runSeconds(0.6);
  ASSERT_TRUE(inter._adLoaded);
  EXPECT_TRUE(logHas("HandleAdLoaded event received"));
  inter.ShowAd();
  EXPECT_TRUE(logHas("test2"));
  runSeconds(2.1);
  EXPECT_TRUE(logHas("HandleAdOpened event received"));
  EXPECT_TRUE(logHas("HandleAdClosed event received"));
  EXPECT_FALSE(inter._adLoaded) << "the next one is on its way";
  // The next load began at the close, about 0.1 s ago, and is still pending. The test expects it
  // to fail, so it relies on the outcome being read when a load finishes, not when it is
  // requested.
  ads->setOutcomes({false, AdShowOutcome::Rewards});
  runSeconds(0.6);
  EXPECT_TRUE(logHas("HandleFailedToReceiveAd event received with message: No fill"));
  // Four times the load wait, long enough for a retry to show itself.
  runSeconds(2);
  EXPECT_FALSE(inter._adLoaded) << "a failed load is not retried";
}

}  // namespace
}  // namespace snow::test
