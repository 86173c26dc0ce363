// The driving course on its real scene: lessons taken by a finger on the knob, drive points
// reached by putting the vehicle on them, the results at the end; the hint's slide; and what the
// content check says of a course set up wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prefs_store.h"
#include "missions/GameEngine.h"
#include "missions/GateScript.h"
#include "missions/IndicatorScript.h"
#include "missions/QuestTrigger.h"
#include "missions/TrainingQuester.h"
#include "missions/TutorialShiftListener.h"
#include "missions/TutorialShiftUISlide.h"
#include "platform/physics/rigidbody.h"
#include "platform/transform.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scene_check.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

constexpr float kDt = 1.0f / 60;

class CourseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = startGame("TutorialScene", 0, [](PrefsStore& p) { keys::TutoOrLoad.set(p, 1); });
    ASSERT_NE(engine, nullptr);
    frames(30);
    tq = engine->scene().findFirst<TrainingQuester>();
    knob = engine->scene().findFirst<ShiftKnob>();
    ASSERT_NE(tq, nullptr);
    ASSERT_NE(knob, nullptr);
    body = tq->_carBody.get();
    ASSERT_NE(body, nullptr);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(kDt);
  }
  int step() const { return tq->_questLevel; }

  /// A finger on the knob, slid through these knob-panel points a few frames a leg, then lifted.
  void finger(const std::vector<Vec2>& through) {
    const Vec3 k = knob->Knob->position();
    Vec2 at{k.x, k.y};
    Input& in = engine->input();
    in.queuePointerDown(7, at);
    frames(1);
    for (Vec2 local : through) {
      const Vec3 w = knob->transform().transformPoint({local.x, local.y, 0});
      const Vec2 to{w.x, w.y};
      for (int i = 1; i <= 8; ++i) {
        in.queuePointerMove(7, at + (to - at) * (static_cast<float>(i) / 8));
        frames(1);
      }
      at = to;
    }
    in.queuePointerUp(7, at);
    frames(2);
  }
  // The three lessons as a player takes them: forward up the right column, reverse down it, and
  // forward up the left one.
  void forward() { finger({{60, 0}, {60, 90}}); }
  void reverse() { finger({{knob->HoriLimit, 0}, {knob->HoriLimit, -90}}); }
  void rearDrive() { finger({{knob->HoriLimit, 0}, {-60, 0}, {-60, 90}}); }

  /// Puts the vehicle, standing, on drive point `k` (or `far` m short of it along the lane).
  void driveTo(int k, float far = 0) {
    Vec3 p = tq->QuestPoses[static_cast<std::size_t>(k)]->position();
    p.z -= far;
    p.y = 0.4f;
    body->setVelocity({});
    body->setPosition(p);
    frames(10);
  }

  std::unique_ptr<Engine> engine;
  TrainingQuester* tq = nullptr;
  ShiftKnob* knob = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(CourseTest, ALessonEndsWhenTheDraggedKnobOnlyPassesOverItsTarget) {
  ASSERT_EQ(step(), 0);
  EXPECT_TRUE(tq->_tsl->_checking);
  // Up into forward and back down to neutral before the finger lifts: the knob ends in neutral,
  // but it was on the target on the way.
  finger({{60, 0}, {60, 90}, {knob->HoriLimit, 0}});
  EXPECT_EQ(knob->directon, 0);
  EXPECT_EQ(step(), 1);
  EXPECT_FALSE(tq->_tsl->_checking);
  EXPECT_EQ(tq->_tsl->FaleKnob->color.a, 0);
  for (const auto& hint : tq->_tsl->Shifters) EXPECT_FALSE(hint->enabled());
  // Drive 0: the panel is back where it was, the indicator points at the first point.
  EXPECT_EQ(knob->transform().parent(), tq->TutoLayer->transform().parent());
  EXPECT_EQ(knob->transform().siblingIndex(), tq->shiftSort);
  EXPECT_FALSE(tq->TutoLayer->activeSelf());
  EXPECT_EQ(tq->_IS->ObjectPosition.get(), tq->QuestPoses[0].get());
}

TEST_F(CourseTest, EachDrivePointCountsOnceAndOnlyWhereTheTriggerNowIs) {
  forward();
  ASSERT_EQ(step(), 1);
  EXPECT_FALSE(body->isKinematic);  // the first lesson never held the vehicle
  driveTo(0);
  ASSERT_EQ(step(), 2);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_TRUE(tq->TutoLayer->activeSelf());
  // Off the point and onto it again while the lesson waits: the lesson is not skipped.
  for (int i = 0; i < 2; ++i) {
    driveTo(0, 20);
    driveTo(0);
  }
  EXPECT_EQ(step(), 2);
  reverse();
  ASSERT_EQ(step(), 3);
  EXPECT_FALSE(body->isKinematic);
  // The trigger reported at point 0 and was moved: point 0 counts no more, point 1 does at once.
  driveTo(0);
  EXPECT_EQ(step(), 3);
  driveTo(1);
  EXPECT_EQ(step(), 4);
}

TEST_F(CourseTest, TheLastPointShowsTheResultsWithoutCoinsAndTheCourseStaysThere) {
  GateScript* gate[3];
  for (int i = 0; i < 3; ++i) gate[i] = tq->Gates[static_cast<std::size_t>(i)].get();
  forward();
  driveTo(0);
  reverse();
  driveTo(1);
  forward();
  ASSERT_EQ(step(), 5);
  EXPECT_TRUE(gate[0]->_opening);
  driveTo(2);
  ASSERT_EQ(step(), 6);
  EXPECT_FALSE(gate[1]->_opening);
  EXPECT_TRUE(gate[2]->_opening);
  rearDrive();
  ASSERT_EQ(step(), 7);
  EXPECT_EQ(knob->column, 1);
  driveTo(3);
  ASSERT_EQ(step(), TrainingQuester::kFinished);
  GameEngine* ge = engine->scene().findPath("GameEngine")->getComponent<GameEngine>();
  EXPECT_TRUE(ge->WinLayer->activeSelf());
  EXPECT_FALSE(ge->rewardObj->activeSelf());
  EXPECT_EQ(ge->RewardText->text, "0");
  EXPECT_EQ(engine->time().timeScale(), 0);
  // The results are up: the gates swing on real time no more, but triggers still come.
  engine->time().setTimeScale(1);
  driveTo(3, 25);
  driveTo(3);
  tq->onFrame();
  EXPECT_EQ(step(), TrainingQuester::kFinished);
  EXPECT_EQ(keys::TutoOrLoad.get(engine->prefs()), 1);  // until the player goes on to the garage
}

// The hint, on its own: each segment of the path takes a second, and the last one leads back
// to the first point.
class HintSlideTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
};

TEST_F(HintSlideTest, EachSegmentTakesASecondAndThePathStartsAgain) {
  SceneObject& ghost = scene().createObject("Ghost");
  SceneObject& holder = scene().createObject("Hint");
  holder.setActive(false);
  auto& slide = holder.addComponent<TutorialShiftUISlide>();
  slide.Knob = &ghost.transform();
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{10, 20, 0}}) {
    SceneObject& o = scene().createObject("P", &holder);
    o.transform().setPosition(p);
    slide.Targets1.push_back(&o.transform());
  }
  holder.setActive(true);
  struct Case {
    int frame;  // since the hint started
    Vec3 at;
    int counter;
  };
  // Frames of an eighth of a second: eight to a segment, then one to turn the corner.
  int done = 0;
  for (Case c : {Case{4, {5, 0, 0}, 0}, Case{9, {10, 0, 0}, 1}, Case{14, {10, 12.5f, 0}, 1}, Case{18, {10, 20, 0}, 0},
                 Case{22, {5, 0, 0}, 0}}) {
    runFrames(c.frame - done, 0.125f);
    done = c.frame;
    SCOPED_TRACE(c.frame);
    EXPECT_NEAR(distance(ghost.transform().position(), c.at), 0, 1e-3f);
    EXPECT_EQ(slide.counter, c.counter);
  }
  // Switched off, it stops where it is.
  slide.setEnabled(false);
  const Vec3 stopped = ghost.transform().position();
  runFrames(5, 0.125f);
  EXPECT_EQ(ghost.transform().position().x, stopped.x);
}

TEST(CourseContentTest, ACourseSetUpWrongIsRefusedNamingFileObjectAndField) {
  struct Case {
    const char* poses;
    const char* gates;
    const char* expected;
    const char* layer = "Canvas/Layer";
  };
  const std::string gates3 = R"(["Gate:GateScript", "Gate:GateScript", "Gate:GateScript"])";
  const std::string poses4 = R"(["P", "P", "P", "P"])";
  for (const Case& c :
       {Case{R"(["P", "P", "P"])", nullptr,
             "Course: TrainingQuester.QuestPoses: the course needs 4 drive points, got 3"},
        Case{nullptr, R"(["Gate:GateScript", null, "Gate:GateScript"])", "Course: TrainingQuester.Gates[1]: required"},
        Case{nullptr, nullptr, "Course: TrainingQuester.TutoLayer: must sit beside the knob panel (under Canvas)",
             "Canvas/Panel/Inner"}}) {
    const std::string scene = R"({"objects": [
      {"name": "P"},
      {"name": "Gate", "components": [{"type": "GateScript", "Gate": "Gate"}]},
      {"name": "Trigger", "components": [{"type": "QuestTrigger"}], "children": [{"name": "Marker"}]},
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Layer", "rect": {}}, {"name": "Panel", "rect": {}, "children": [{"name": "Inner", "rect": {}}]},
        {"name": "Knob", "rect": {}, "components": [{"type": "Image"}]}]},
      {"name": "Indicator", "components": [{"type": "IndicatorScript"}]},
      {"name": "Course", "components": [
        {"type": "TutorialShiftListener", "FaleKnob": "Canvas/Knob:Image", "Knob": "Canvas/Knob:Image",
         "Shifters": [], "KnobTargets": ["P", "P", "P"]},
        {"type": "TrainingQuester", "_tsl": "Course:TutorialShiftListener", "QuestParticle": "Trigger",
         "_IS": "Indicator:IndicatorScript", "TutoLayer": ")" +
                              std::string(c.layer) + R"(", "ShiftObject": "Canvas/Panel",
         "QuestPoses": )" + std::string(c.poses ? c.poses : poses4) +
                              R"(, "Gates": )" + (c.gates ? c.gates : gates3) + "}]}]}";
    const SceneCheck check = checkOneScene("TutorialScene", scene);
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.report.find("TutorialScene.json"), std::string::npos) << check.report;
    EXPECT_NE(check.report.find(c.expected), std::string::npos) << check.report;
    // The listener without hints is named too, in every case.
    EXPECT_NE(check.report.find("Course: TutorialShiftListener.Shifters: the course's three lessons need hints"),
              std::string::npos)
        << check.report;
  }
}

}  // namespace
}  // namespace snow::test
