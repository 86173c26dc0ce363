// The results screen, its count-up and formats, the fail layer and the in-level buttons.
#include <gtest/gtest.h>

#include "ads/pushRaiting.h"
#include "platform/input.h"
#include "platform/review/review_service.h"
#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Checks how a level ends: the results screen with its figures counting up, the fail layer, and
// the buttons that continue, leave or restart. Each scene test gets a level and a vehicle that
// have run one frame, calls the controller's methods directly and reads back layers, texts, stored
// keys and the time scale. A completion stops game time and MoveOn starts it again, so waits made
// while the results are up pass in real time only.
class OutcomeTest : public MissionFixture {
 protected:
  void prepare() override { review = &ReviewService::of(*engine); }
  void SetUp() override {
    MissionFixture::SetUp();
    buildLevel();
    buildVehicle();
    runFrames(1);
  }
  ReviewService* review = nullptr;
  // Rows follow the order in which buildLevel adds them: 0 time, 1 distance, 2 fuel.
  std::string stat(int i) const { return ge->Stats[static_cast<std::size_t>(i)]->text; }
};

TEST(OutcomeFormats, FiguresShowAsTheResultsScreenWritesThem) {
  struct Case {
    std::size_t figure;
    float value;
    // False while the figure is still counting up, true for the value it ends on.
    bool final;
    const char* shown;
  } cases[] = {
      {0, 59.9f, true, "00:00:59"}, {0, 65.9f, false, "00:01:05"}, {0, 3600 * 25 + 61, true, "01:01:01"},
      {0, -3, true, "00:00:00"},    {1, 12.34f, false, "12.3 m"},  {1, 0.46f, true, ".5 m"},
      {2, 0.46f, false, ".5 lt"},   {2, 0.46f, true, "0.5 lt"},    {2, 0.3f, false, ".3 lt"},
      {2, 0, false, ".0 lt"},       {2, 12.34f, true, "12.3 lt"},  {3, 0.04f, true, "0.0 lt"},
  };
  // Times drop the fraction and hours wrap at 24: 3600 * 25 + 61 is 25:01:01 and shows as
  // 01:01:01. Only the fuel and the figure after it regain the zero before the point at the end; a
  // distance of 0.46 stays ".5 m".
  for (const Case& c : cases)
    EXPECT_EQ(GameEngine::formatFigure(c.figure, c.value, c.final), c.shown) << c.figure << " " << c.value;
  EXPECT_EQ(GameEngine::formatDuration(std::numeric_limits<float>::quiet_NaN()), "00:00:00");
  EXPECT_EQ(GameEngine::formatShort(-0.3f), "-.3");
}

TEST_F(OutcomeTest, ACompletionStopsTimeAndCountsTheFiguresUpOneAfterTheOther) {
  car->tripTimer = 59.9f;
  car->distanceDriven = 12.34f * 3.6f;  // 12.34 m, counted in km/h x s
  car->fuelConsumed = 0.46f;
  ge->LevelFinished(1000, true);
  EXPECT_EQ(engine->time().timeScale(), 0);
  // The price and the bonus are shown side by side, not added up to 1450.
  EXPECT_EQ(ge->RewardText->text, "1000+450(bonus)");
  EXPECT_TRUE(ge->rewardObj->activeSelf());
  EXPECT_TRUE(ge->WinLayer->activeSelf());
  EXPECT_FALSE(audio->activeSelf());
  runSeconds(2.9);
  // The label's parent is its row, which buildLevel creates hidden.
  EXPECT_FALSE(ge->Stats[0]->transform().parent()->sceneObject().activeSelf());
  runSeconds(0.2);  // the first figure's row shows after 3 s of real time
  EXPECT_TRUE(ge->Stats[0]->transform().parent()->sceneObject().activeSelf());
  runSeconds(1.0);
  EXPECT_EQ(stat(0), "00:00:59");
  runSeconds(1.0);
  EXPECT_EQ(stat(1), "12.3 m");
  // About 5.4 s after the completion, while the third figure is still counting; its entry in
  // _pressing is 1 only during that time.
  runSeconds(0.3);
  ASSERT_EQ(ge->_pressing[2], 1);
  EXPECT_EQ(stat(2).front(), '.');  // counting: no digit before the point below 1
  runSeconds(1);
  EXPECT_EQ(stat(2), "0.5 lt");
  EXPECT_EQ(ge->_pressing, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(engine->time().timeScale(), 0);
}

TEST_F(OutcomeTest, ContinuingRestoresTimeAndAsksForTheReviewAfterABonusOnly) {
  auto& prompt = object("Review").addComponent<pushRaiting>();
  // Two of the three rounds carry a bonus, which is why two launches are expected below.
  for (bool bonus : {true, false, true}) {
    ge->LevelFinished(300, bonus);
    runFrames(2);
    ge->MoveOn();
    runSeconds(1);
    EXPECT_EQ(engine->time().timeScale(), 1);
    EXPECT_FALSE(ge->WinLayer->activeSelf());
    EXPECT_TRUE(audio->activeSelf());
    EXPECT_FALSE(ge->enabled());
  }
  EXPECT_EQ(review->launchesSucceeded(), 2);
  // Still 1 after two launches, so the key is a flag and not a count.
  EXPECT_EQ(keys::ShowedReview.get(prefs()), 1);
  EXPECT_FALSE(prompt._token.has_value());
}

TEST_F(OutcomeTest, APriceOfZeroHidesTheReward) {
  ge->LevelFinished(0, false);
  EXPECT_FALSE(ge->rewardObj->activeSelf());
  // The text is written even though its object is hidden.
  EXPECT_EQ(ge->RewardText->text, "0");
}

TEST_F(OutcomeTest, TheFailLayerShowsOnceAndIgnoresALaterCompletion) {
  ge->LevelFailed();
  EXPECT_TRUE(ge->FailLayer->activeSelf());
  EXPECT_FALSE(ge->Restart->activeSelf());
  EXPECT_FALSE(inCar->activeSelf());
  EXPECT_FALSE(audio->activeSelf());
  // Shown again by hand as a probe: a second failure that ran in full would hide it.
  ge->Restart->setActive(true);
  ge->LevelFailed();  // a repeat changes nothing
  EXPECT_TRUE(ge->Restart->activeSelf());
  ge->LevelFinished(1000, false);
  EXPECT_FALSE(ge->WinLayer->activeSelf());
  // The ignored completion must not stop time either, or the level would freeze with no results to
  // leave.
  EXPECT_EQ(engine->time().timeScale(), 1);
}

TEST_F(OutcomeTest, AFailureWhileTheResultsAreUpChangesNothing) {
  ge->LevelFinished(500, false);
  ge->LevelFailed();
  EXPECT_FALSE(ge->FailLayer->activeSelf());
  EXPECT_TRUE(ge->WinLayer->activeSelf());
}

TEST_F(OutcomeTest, TheSecondCompletionShowsTheTimeSinceTheLevelBegan) {
  runSeconds(10);
  ge->LevelFinished(100, false);
  runSeconds(5);
  ge->MoveOn();
  runSeconds(20);
  ge->LevelFinished(100, false);
  // The 10 s and 20 s of play add up to 30. The 5 s on the results screen do not count because
  // game time stood still, and the first completion does not reset the clock, which would give 20.
  EXPECT_NEAR(ge->_statsf[0], 30, 0.1f);
}

TEST_F(OutcomeTest, LeavingAndRestartingGoThroughTheLoadingScene) {
  ge->LevelFinished(100, false);
  ge->BackToMenu();
  EXPECT_EQ(keys::Load.get(prefs()), "Garage");
  // The completion had stopped time; leaving has to start it again for the next scene.
  EXPECT_EQ(engine->time().timeScale(), 1);
  ge->RestartGame();
  EXPECT_EQ(keys::Load.get(prefs()), "Test");
}

TEST_F(OutcomeTest, TheDevelopmentKeyAsksForLightSnowWhileTheControllerRuns) {
  auto& weather = object("Weather").addComponent<WeatherEngine>();
  runFrames(3);
  ge->_we = &weather;
  // buildLevel leaves the controller disabled, and the key is handled only while it runs.
  ge->setEnabled(true);
  engine->input().queueKeyDown(GameEngine::kSnowKey);
  runFrames(1);
  EXPECT_TRUE(weather._snowing);
  EXPECT_FALSE(weather._heavy);
}

}  // namespace
}  // namespace snow::test
