// The ad service's local stand-in: each outcome's events, who hears them, the panel, and events
// whose listener has gone.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ads/ad_service.h"
#include "platform/ui/button.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Runs each test against a real AdService with short waits. The recorders turn every callback into
// a word in a vector, so a test compares the whole sequence of events at once and catches a
// missing, extra or misplaced one.
class AdServiceTest : public MissionFixture {
 protected:
  // The checks straddle these waits: with a 0.5 s load, nothing may have arrived after 0.4 s and
  // the result must be there by 0.6 s. A full showing must be over within 2.1 s. Changing a wait
  // means changing the run times in the tests.
  void prepare() override { ads = &engine->services().add<AdService>(*engine, AdService::Timing{0.5f, 2.0f, 1.0f}); }
  RewardedVideo& video() { return ads->rewardedVideo(); }
  /// Subscribes a recorder of every event, checking each arrives on the main thread.
  int record(std::vector<std::string>& into) {
    // The returned callback copies `what`, since the parameter is gone by the time an event
    // arrives, but refers to `into`, which must therefore outlive every event this subscription
    // can still receive.
    auto on = [this, &into](std::string what) {
      return [this, &into, what] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        into.push_back(what);
      };
    };
    RewardedVideoEvents e;
    e.loaded = on("loaded");
    e.failedToLoad = [&into](const std::string& m) { into.push_back("failed: " + m); };
    e.opening = on("opening");
    e.started = on("started");
    e.rewarded = [this, &into](const std::string& type, double amount) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      // The cast makes an amount of 10.0 read "10"; std::to_string on the double would give
      // "10.000000".
      into.push_back("rewarded " + std::to_string(static_cast<int>(amount)) + " " + type);
    };
    e.closed = on("closed");
    e.leftApplication = on("left");
    // The id serves both to unsubscribe and to name the viewer when a video is shown.
    return video().subscribe(e);
  }
  // Invokes the button's click listeners directly, without pointer input. A failed ASSERT here
  // leaves only this helper, so the calling test still runs on.
  void tap(const char* button) {
    ASSERT_TRUE(ads->panel());
    Transform* b = ads->panel()->transform().find(std::string("Shade/") + button);
    ASSERT_TRUE(b);
    b->sceneObject().getComponent<Button>()->onClick.invoke(engine->log());
  }
  AdService* ads = nullptr;
  std::vector<std::string> events;
  std::thread::id mainThread = std::this_thread::get_id();
};

// One service and one subscription serve all the cases in turn, so each starts from the state the
// last one left. The swallowed show comes last because its ad stays loaded.
TEST_F(AdServiceTest, EachOutcomeRaisesItsEventsInOrderAfterItsWaitWithThePanelUpMeanwhile) {
  struct Case {
    const char* words;
    std::vector<std::string> heard;
    bool panel;
  } cases[] = {
      {"loads,rewards", {"loaded", "opening", "started", "rewarded 10 coins", "closed"}, true},
      {"loads,closes-early", {"loaded", "opening", "started", "closed"}, true},
      {"fails-to-load", {"failed: No fill"}, false},
      {"loads,shows-nothing", {"loaded"}, false},
  };
  int id = record(events);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    events.clear();
    AdOutcomes o;
    // The parser returns an error message, or nothing when the whole list was understood, so false
    // means success.
    ASSERT_FALSE(applyAdOutcomes(o, c.words));
    ads->setOutcomes(o);
    video().load("unit");
    runSeconds(0.4);
    EXPECT_TRUE(events.empty()) << "a load takes its time";
    runSeconds(0.2);
    // A swallowed show still returns true, because an ad was ready; only the failed load makes
    // show() return false.
    EXPECT_EQ(video().show(id), o.loads);
    runFrames(1);
    EXPECT_EQ(ads->panel() != nullptr, c.panel);
    runSeconds(0.8);
    EXPECT_FALSE(std::count(events.begin(), events.end(), "closed")) << "not closed before its time";
    // With the 0.8 s above this makes 2.1 s since the show, just past the longest showing of 2 s.
    runSeconds(1.3);
    EXPECT_EQ(events, c.heard);
    runFrames(1);
    EXPECT_FALSE(ads->panel()) << "the panel goes with the ad";
    EXPECT_FALSE(ads->isShowing());
    if (o.show == AdShowOutcome::ShowsNothing) {
      EXPECT_TRUE(video().isLoaded()) << "a swallowed show keeps its ad";
    }
  }
  video().unsubscribe(id);
  AdOutcomes o;
  // The first word is valid and the second is not, so this also checks that words before a bad one
  // are not applied on their own.
  EXPECT_EQ(*applyAdOutcomes(o, "loads,later"),
            "unknown ad outcome \"later\" (one of " + std::string(kAdOutcomeWords) + ")");
  EXPECT_TRUE(o.loads && o.show == AdShowOutcome::Rewards) << "a bad list changes nothing";
}

TEST_F(AdServiceTest, ThePanelsButtonsLeaveOrCloseEarlyForNothingAndOnlyTheViewerHearsTheShowing) {
  std::vector<std::string> other;
  int viewer = record(events);
  record(other);
  video().load("unit");
  runSeconds(0.6);
  ASSERT_TRUE(video().show(viewer));
  runSeconds(0.5);
  tap("LearnMore");
  runSeconds(0.5);
  EXPECT_TRUE(ads->isShowing()) << "the ad plays on behind the advertiser's page";
  // About 1 s into a 2 s showing, so the viewer gets "closed" without "rewarded".
  tap("Close");
  runFrames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started", "left", "closed"}));
  EXPECT_EQ(other, (std::vector<std::string>{"loaded"})) << "a showing's events are its viewer's alone";
  EXPECT_FALSE(ads->panel());
  // A second load after one is ready reports it ready again, to a listener that came later.
  video().load("unit");
  runSeconds(0.6);
  std::vector<std::string> late;
  record(late);
  video().load("unit");
  // Two frames are far less than the 0.5 s load wait, so the report can only come from the ad that
  // is already loaded.
  runFrames(2);
  EXPECT_EQ(late, (std::vector<std::string>{"loaded"}));
}

TEST_F(AdServiceTest, AnEventWhoseListenerWentWithItsSceneIsDroppedAndLogged) {
  int id = record(events);
  video().load("unit");
  runSeconds(0.6);
  ASSERT_TRUE(video().show(id));
  runFrames(1);
  // The listener goes after "started" but before the reward, so the remaining two events have
  // nobody to reach. They must be logged rather than delivered, and `events` must not grow.
  video().unsubscribe(id);
  engine->scenes().startEmpty("Next");
  runSeconds(2.1);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started"}));
  EXPECT_TRUE(logHas("ad event \"rewarded video rewarded\" dropped: its listener went with its scene"));
  EXPECT_TRUE(logHas("ad event \"rewarded video closed\" dropped"));

  std::unique_ptr<InterstitialAd> ad = ads->createInterstitial("unit");
  int opened = 0;
  InterstitialEvents e;
  e.opening = [&] { ++opened; };
  ad->subscribe(e);
  ad->load();
  runSeconds(0.6);
  ASSERT_TRUE(ad->show());
  runFrames(1);
  // Destroying the ad object in mid-showing removes its listener, yet the service carries the
  // showing to its end and has to drop the close event without touching the destroyed object.
  ad.reset();
  runSeconds(2.1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(logHas("ad event \"interstitial closed\" dropped"));
}

TEST_F(AdServiceTest, AnInterstitialLoadsShowsAndClosesAndNothingShowsBeforeALoadOrAfterShutdown) {
  std::unique_ptr<InterstitialAd> ad = ads->createInterstitial("unit");
  std::vector<std::string> heard;
  InterstitialEvents e;
  e.loaded = [&] { heard.push_back("loaded"); };
  e.failedToLoad = [&](const std::string& m) { heard.push_back("failed: " + m); };
  e.opening = [&] { heard.push_back("opening"); };
  e.closed = [&] { heard.push_back("closed"); };
  ad->subscribe(e);
  // Nothing has been loaded yet, so the show is refused rather than queued.
  EXPECT_FALSE(ad->show());
  ad->load();
  runSeconds(0.6);
  ASSERT_TRUE(ad->show());
  EXPECT_FALSE(video().show(0)) << "one ad at a time";
  runSeconds(2.1);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "closed"}));
  // A completed showing uses up the ad; another load is needed before the next show.
  EXPECT_FALSE(ad->isLoaded());
  ads->shutdown();
  ad->load();
  // Twice the 0.5 s load wait, so a load that was merely slow would be noticed.
  runSeconds(1);
  EXPECT_FALSE(ad->isLoaded());
}

}  // namespace
}  // namespace snow::test
