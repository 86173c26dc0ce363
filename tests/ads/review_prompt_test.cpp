// The store review prompt and the review service's local stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/pushRaiting.h"
#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/engine.h"
#include "platform/review/review_service.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// prompt() builds its object on first use and caches the component, so a test that restarts the
// engine also clears prompt_ to get one in the new scene.
class ReviewPromptTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  ReviewService& service() { return ReviewService::of(*engine); }
  pushRaiting& prompt() {
    if (!prompt_) prompt_ = &scene().createObject("Rating").addComponent<pushRaiting>();
    return *prompt_;
  }
  // Tests only that the key exists; its value is read separately where it matters.
  bool shown() const { return engine->prefs().hasKey("_showedPop"); }

  pushRaiting* prompt_ = nullptr;
};

TEST_F(ReviewPromptTest, ResultsFromTheWorkerThreadReachTheGameOnlyAtTheFramesDrain) {
  auto client = service().createClient();
  auto request = client->requestReviewFlow();
  // The worker posts its result; until the main loop drains the queue nothing has changed.
  for (int i = 0; i < 400 && engine->mainThread().pending() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above gives up after 400 sleeps of 5 ms, about two seconds, so a result that failed
  // to come stops the test here.
  ASSERT_EQ(engine->mainThread().pending(), 1u);
  EXPECT_FALSE(request->isDone());
  runFrames(1);
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), ReviewError::NoError);
  EXPECT_NE(request->token().id, 0u);

  // The launch must carry the token its request handed out, and its result too waits for a frame.
  auto launch = client->launchReviewFlow(request->token());
  EXPECT_FALSE(launch->isDone());
  runFrames(1);
  EXPECT_EQ(launch->error(), ReviewError::NoError);
  EXPECT_EQ(service().launchesSucceeded(), 1);
  // A made-up token is refused as the store would.
  auto forged = client->launchReviewFlow(ReviewFlowToken{999});
  runFrames(1);
  EXPECT_EQ(forged->error(), ReviewError::InvalidRequest);
}

// The two errors are what the service is told to answer; launches and shown are what the prompt
// must have caused by the end.
struct PromptCase {
  const char* name;
  ReviewError request, launch;
  int launches;
  bool shown;
};

TEST_F(ReviewPromptTest, CallPopRequestsThenLaunchesAndMarksOnlyAnErrorFreeLaunch) {
  const PromptCase cases[] = {
      {"both stages succeed", ReviewError::NoError, ReviewError::NoError, 1, true},
      {"a failed request does not launch", ReviewError::NetworkError, ReviewError::NoError, 0, false},
      {"a failed launch leaves the key alone", ReviewError::NoError, ReviewError::PlayStoreNotFound, 1, false},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below start from zero and the key must be absent, so no row may inherit the
    // engine of the row before.
    restartEngine();
    prompt_ = nullptr;
    service().setOutcomes({c.request, c.launch});
    prompt().CallPop();
    EXPECT_TRUE(prompt()._client);
    runFrames(1);  // the request's result arrives; the launch starts at once
    // After one frame a token is held only if the request succeeded. The launch has begun but not
    // ended, so the key is still missing.
    EXPECT_EQ(prompt()._token.has_value(), c.request == ReviewError::NoError);
    EXPECT_FALSE(shown());
    runFrames(2);
    EXPECT_EQ(service().requests(), 1);
    EXPECT_EQ(service().launches(), c.launches);
    // No token is left in any row: a failed request gave none, and a launch spends it even when it
    // fails.
    EXPECT_FALSE(prompt()._token.has_value());
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(engine->prefs().getInt("_showedPop"), c.shown ? 1 : 0);
  }
}

TEST_F(ReviewPromptTest, EachBonusCompletionRequestsAgainAndPushPopUpNeedsAClientAndToken) {
  prompt().pushPopUp();  // no client yet
  runFrames(2);
  EXPECT_EQ(service().launches(), 0);

  prompt().CallPop();
  runFrames(3);
  prompt().CallPop();
  runFrames(3);
  EXPECT_EQ(service().requests(), 2);
  EXPECT_EQ(service().launches(), 2);
  EXPECT_EQ(service().launchesSucceeded(), 2);
  // The token was spent by the launch: a later push has nothing to launch.
  prompt().pushPopUp();
  runFrames(2);
  EXPECT_EQ(service().launches(), 2);

  // The launch of a held token, bound to the user interface, goes once however often it is pushed.
  service().setOutcomes({ReviewError::NoError, ReviewError::NetworkError});
  prompt().CallPop();
  runFrames(1);
  ASSERT_TRUE(prompt()._token.has_value());
  // The launch that began when the token arrived is still under way, so these two pushes add
  // nothing: the total goes from 2 to 3.
  prompt().pushPopUp();
  prompt().pushPopUp();
  runFrames(2);
  EXPECT_EQ(service().launches(), 3);
}

TEST_F(ReviewPromptTest, QuittingDuringASlowStoreRoundTripEndsPromptly) {
  restartEngine();
  prompt_ = nullptr;
  EngineConfig cfg;
  cfg.echoLog = false;
  cfg.deterministic = false;
  auto live = std::make_unique<Engine>(cfg);
  registerGameComponents(live->registry());
  ASSERT_TRUE(live->openStore());
  live->scenes().startEmpty("Test");
  ReviewService::of(*live).setOutcomes({ReviewError::NoError, ReviewError::NoError, 30.0f});
  live->scene().createObject("Rating").addComponent<pushRaiting>().CallPop();
  live->runFrame(1.0f / 60);
  auto start = std::chrono::steady_clock::now();
  // Tearing down the engine must not sit out the 30 second round trip set above; 5 seconds leaves
  // room for a slow machine yet is far below it.
  live.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace snow::test
