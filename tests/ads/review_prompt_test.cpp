// The review prompt: a request, then a launch with its token, against the review stand-in.
#include <gtest/gtest.h>

#include "ads/pushRaiting.h"
#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/ads/review_service.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

class ReviewPromptTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void prepare() override { review = &engine->services().add<ReviewService>(*engine, 0.3f); }
  PrefsStore& prefs() { return engine->prefs(); }
  ReviewService* review = nullptr;
};

TEST_F(ReviewPromptTest, ARequestAndALaunchWithoutErrorsMarkThePromptShown) {
  auto& prompt = scene().createObject("Review").addComponent<pushRaiting>();
  prompt.CallPop();
  runSeconds(0.2);
  EXPECT_FALSE(prompt.hasToken());
  runSeconds(0.2);
  EXPECT_TRUE(prompt.hasToken());
  runSeconds(0.5);
  EXPECT_FALSE(prompt.hasToken());
  EXPECT_EQ(review->launches(), 1);
  EXPECT_EQ(keys::ShowedReview.get(prefs()), 1);
}

TEST_F(ReviewPromptTest, AFailedReviewRequestNeitherLaunchesNorMarksThePrompt) {
  auto& prompt = scene().createObject("Review").addComponent<pushRaiting>();
  prompt.pushPopUp();  // no client yet: nothing
  review->setRequestOutcome(ReviewError::PlayStoreNotFound);
  prompt.CallPop();
  runSeconds(1);
  EXPECT_TRUE(prompt.hasClient());
  EXPECT_FALSE(prompt.hasToken());
  prompt.pushPopUp();
  runSeconds(1);
  EXPECT_EQ(review->launches(), 0);
  EXPECT_FALSE(keys::ShowedReview.exists(prefs()));
  // A launch that fails drops the token and leaves the key alone too.
  review->setRequestOutcome(ReviewError::NoError);
  review->setLaunchOutcome(ReviewError::InvalidRequest);
  prompt.CallPop();
  runSeconds(1);
  EXPECT_FALSE(prompt.hasToken());
  EXPECT_FALSE(keys::ShowedReview.exists(prefs()));
}

}  // namespace
}  // namespace snow::test
