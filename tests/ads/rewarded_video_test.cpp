// The rewarded-video stand-in: its outcomes, and events that reach the game on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ads/rewarded_video.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Drives RewardedVideoService alone, recording its events as words. The vector is a fixture
// member, so callbacks that refer to it stay valid after a test's own locals are gone.
class RewardedVideoTest : public MissionFixture {
 protected:
  // A load takes 0.5 s and a showing 2 s; the tests look shortly before and after each of these
  // moments.
  void prepare() override { video = &engine->services().add<RewardedVideoService>(*engine, 0.5f, 2.0f); }
  /// Subscribes a recorder of every event, checking each arrives on the main thread.
  int record() {
    auto on = [this](std::string what) {
      // `what` is copied because the callback runs long after on() has returned.
      return [this, what] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        events.push_back(what);
      };
    };
    RewardedVideoEvents e;
    e.loaded = on("loaded");
    e.failedToLoad = [this](const std::string& m) { events.push_back("failed: " + m); };
    e.opening = on("opening");
    e.started = on("started");
    e.rewarded = [this](const std::string& type, double amount) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      events.push_back("rewarded " + std::to_string(static_cast<int>(amount)) + " " + type);
    };
    e.closed = on("closed");
    return video->subscribe(e);
  }
  RewardedVideoService* video = nullptr;
  std::vector<std::string> events;
  std::thread::id mainThread = std::this_thread::get_id();
};

// Each case loads at 0 s, finds nothing at 0.4 s and shows at 0.6 s. It must not have closed 1.9 s
// after that and must have by 2.1 s. The events are cleared per case, but the subscription is
// kept.
TEST_F(RewardedVideoTest, EachOutcomeRaisesItsEventsInOrderAfterItsWait) {
  struct Case {
    RewardedVideoOutcome outcome;
    std::vector<std::string> heard;
  } cases[] = {
      {RewardedVideoOutcome::Rewarded, {"loaded", "opening", "started", "rewarded 10 coins", "closed"}},
      {RewardedVideoOutcome::Skipped, {"loaded", "opening", "started", "closed"}},
      {RewardedVideoOutcome::FailedToLoad, {"failed: No fill"}},
  };
  int id = record();
  for (const Case& c : cases) {
    events.clear();
    video->setOutcome(c.outcome);
    video->load("rewarded-unit");
    runSeconds(0.4);
    EXPECT_TRUE(events.empty());
    runSeconds(0.2);
    // show() reports whether a video was ready, so a skipped one still returns true.
    EXPECT_EQ(video->show(), c.outcome != RewardedVideoOutcome::FailedToLoad);
    runSeconds(1.9);
    EXPECT_FALSE(std::count(events.begin(), events.end(), "closed"));
    runSeconds(0.2);
    EXPECT_EQ(events, c.heard);
  }
  video->unsubscribe(id);
}

TEST_F(RewardedVideoTest, AWatchedVideoPaysTheExtraRewardAgainEachTimeAndNotAfterUnsubscribing) {
  buildLevel();
  buildVehicle();
  SceneObject& o = object("Runner");
  auto& qm = o.addComponent<QuestManger>();
  qm.extraReward = 500;
  RewardedVideoEvents e;
  e.rewarded = [&](const std::string&, double) { qm.ApplyExtra(); };
  // Closing requests the next video, which keeps the loop below supplied: the first showing ends 2
  // s after its show, and the loop's 0.1 s left over plus its next 0.6 s cover the new load.
  e.closed = [&] { video->load("rewarded-unit"); };
  int id = video->subscribe(e);
  video->load("rewarded-unit");
  for (int i = 0; i < 2; ++i) {
    runSeconds(0.6);
    ASSERT_TRUE(video->show());
    runSeconds(2.1);
  }
  // Two showings of 500 each; the reward is paid again and not just once per mission.
  EXPECT_EQ(keys::Coins.get(prefs()), 1000);
  runSeconds(0.6);
  ASSERT_TRUE(video->show());
  // Unsubscribing in mid-showing removes both callbacks: the third reward is not paid, and no
  // further load is requested, which is why nothing is loaded at the end.
  video->unsubscribe(id);
  runSeconds(2.1);
  EXPECT_EQ(keys::Coins.get(prefs()), 1000);
  EXPECT_TRUE(video->isLoaded() == false);
}

TEST_F(RewardedVideoTest, NothingIsShownBeforeALoadOrAfterShutdown) {
  EXPECT_FALSE(video->show());
  video->shutdown();
  video->load("rewarded-unit");
  // Twice the load wait, so a load still accepted after shutdown would have finished.
  runSeconds(1);
  EXPECT_FALSE(video->isLoaded());
}

}  // namespace
}  // namespace snow::test
