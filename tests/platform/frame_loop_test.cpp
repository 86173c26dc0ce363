// The frame order, delayed calls, routines and object lifetimes of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "platform/component_type.h"
#include "platform/services.h"
#include "platform/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

/// Writes every moment it sees to a journal, tagged with its own name.
class Recorder : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string tagName = "r";
  bool throwInFrame = false;
  /// Runs in its onFrame before it notes it (switching others, making objects).
  std::function<void()> duringFrame;

  void note(const std::string& what) {
    if (journal) journal->push_back(tagName + ":" + what);
  }
  void onCreate() override { note("create"); }
  void onActivate() override { note("activate"); }
  void onDeactivate() override { note("deactivate"); }
  void onFirstFrame() override {
    note("first");
    invoke(&Recorder::delayed, 0.0f);
    startRoutine(steps());
  }
  void onFrame() override {
    if (duringFrame) duringFrame();
    note("frame");
    if (throwInFrame) throw NullReferenceError("Needle");
  }
  void onAfterFrame() override { note("after"); }
  void onPhysicsStep() override { note("physics"); }
  void onDestroyed() override { note("destroyed"); }
  void delayed() { note("delayed"); }
  Routine steps() {
    note("routine-start");
    co_await nextFrame();
    note("routine-next");
    co_await endOfFrame();
    note("routine-end-of-frame");
  }
};

/// Made through a class registered as its base: its own override must still be the one called.
class Blinker : public Recorder {
 public:
  void onFrame() override {
    if (journal) journal->push_back(tagName + "*:frame");
  }
};

class Waiter : public Component {
 public:
  std::vector<std::string> seen;
  void gameTick() { seen.push_back("call"); }
  Routine game() {
    co_await waitSeconds(1.0);
    seen.push_back("game");
  }
  Routine real() {
    co_await waitRealSeconds(1.0);
    seen.push_back("real");
  }
  Routine forever() {
    for (;;) {
      co_await nextFrame();
      seen.push_back("tick");
    }
  }
  Routine child() {
    co_await waitSeconds(0.5);
    seen.push_back("child");
  }
  Routine parent() {
    co_await child();
    seen.push_back("parent");
  }
};

/// Writes its frame hooks to the same journal as the recorders.
class RecordingService : public Service {
 public:
  explicit RecordingService(std::vector<std::string>& journal) : journal_(journal) {}
  void onFrameStart() override { journal_.push_back("service:frame-start"); }
  void onPhysicsStep() override { journal_.push_back("service:physics"); }
  void onAfterUpdates() override { journal_.push_back("service:after-updates"); }
  void onFrameEnd() override { journal_.push_back("service:frame-end"); }

 private:
  std::vector<std::string>& journal_;
};

/// Switches other components on and off from its own onFrame.
class Switcher : public Component {
 public:
  std::vector<std::pair<Component*, bool>> switches;
  int frames = 0;
  void onFrame() override {
    ++frames;
    for (auto [c, on] : switches) c->setEnabled(on);
  }
};

class FrameLoopTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    r.add<Recorder>("Blinker").create = [] { return std::unique_ptr<Component>(std::make_unique<Blinker>()); };
    r.add<Recorder>("Recorder");
    r.add<Waiter>("Waiter");
    r.add<Switcher>("Switcher");
  }
  /// A recorder whose journal sees its creation too: it is added while its object is off.
  Recorder& recorder(const std::string& name, SceneObject* parent = nullptr, const char* type = "Recorder") {
    SceneObject& o = scene().createObject(name, parent);
    o.setActive(false);
    auto& r = static_cast<Recorder&>(o.addComponent(*engine->registry().find(type)));
    r.journal = &journal;
    r.tagName = name;
    o.setActive(true);
    return r;
  }
  /// The onFrame entries of the journal since the last call, which clears it.
  std::vector<std::string> framesSeen() {
    std::vector<std::string> out;
    for (const auto& j : journal)
      if (j.ends_with(":frame")) out.push_back(j);
    journal.clear();
    return out;
  }
  std::vector<std::string> journal;
};

TEST_F(FrameLoopTest, OneFrameRunsEveryMomentInTheWrittenOrder) {
  engine->services().add<RecordingService>(journal);
  engine->onRender = [this] { journal.push_back("render"); };
  recorder("a");
  journal.clear();  // creation and activation ran when it was added to the live scene
  std::thread([this] { engine->mainThread().post([this] { journal.push_back("posted"); }); }).join();
  // 0.02 s of game time: exactly one physics step this frame.
  engine->runFrame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"service:frame-start", "posted", "a:first", "a:routine-start",
                                               "a:physics", "service:physics", "a:frame", "a:delayed", "a:after",
                                               "service:after-updates", "render", "service:frame-end"}));
  journal.clear();
  engine->runFrame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"service:frame-start", "a:physics", "service:physics", "a:frame",
                                               "a:routine-next", "a:after", "service:after-updates", "render",
                                               "a:routine-end-of-frame", "service:frame-end"}));
}

// A control that sleeps between uses hears its input at step 3, enabled or not, while its
// object is active; once it is gone, nothing is called for it.
TEST_F(FrameLoopTest, InputListenersHearTheInputStepWhileTheirObjectIsActive) {
  engine->services().add<RecordingService>(journal);
  Recorder& a = recorder("a");
  scene().listenToInput(a, [this] { journal.push_back("a:input"); });
  journal.clear();
  engine->runFrame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"service:frame-start", "a:input", "a:first", "a:routine-start",
                                               "a:physics", "service:physics", "a:frame", "a:delayed", "a:after",
                                               "service:after-updates", "service:frame-end"}));
  a.setEnabled(false);
  journal.clear();
  engine->runFrame(0.02f);
  // No frame moments now, but the input still (and its routine, which disabling does not end).
  EXPECT_EQ(journal,
            (std::vector<std::string>{"service:frame-start", "a:input", "service:physics", "a:routine-next",
                                      "service:after-updates", "a:routine-end-of-frame", "service:frame-end"}));
  a.sceneObject().setActive(false);
  journal.clear();
  engine->runFrame(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:input"), 0) << "its object is inactive";
  a.sceneObject().setActive(true);
  scene().destroy(a.sceneObject());
  engine->runFrame(0.02f);
  journal.clear();
  engine->runFrame(0.02f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:input"), 0) << "destroyed";
}

TEST_F(FrameLoopTest, MomentsFollowSceneOrderWhateverTheOrderOfStarting) {
  Recorder& a = recorder("a");
  recorder("b");
  runFrames(1);
  // A component added later to the first object still runs before the second object's.
  Recorder& late = a.sceneObject().addComponent<Recorder>();
  late.journal = &journal;
  late.tagName = "a2";
  // Switched off and on again, a component keeps its place.
  a.setEnabled(false);
  runFrames(1);
  a.setEnabled(true);
  journal.clear();
  runFrames(1, 0.02f);
  std::vector<std::string> frames, physics;
  for (const auto& j : journal) {
    if (j.ends_with(":frame")) frames.push_back(j);
    if (j.ends_with(":physics")) physics.push_back(j);
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"a:frame", "a2:frame", "b:frame"}));
  EXPECT_EQ(physics, (std::vector<std::string>{"a:physics", "a2:physics", "b:physics"}));
}

TEST_F(FrameLoopTest, ASwitchDuringAWalkCountsForWhatTheWalkHasNotReachedYet) {
  Recorder& early = recorder("early");
  Switcher& sw = scene().createObject("switch").addComponent<Switcher>();
  Recorder& later = recorder("later");
  Recorder& gone = recorder("gone");
  runFrames(1);
  early.setEnabled(false);
  later.setEnabled(false);
  journal.clear();
  // Back on: the one behind the walk waits for the next frame, the one ahead runs now; one
  // switched off before the walk reaches it does not run.
  sw.switches = {{&early, true}, {&later, true}, {&gone, false}};
  engine->runFrame(0.001f);
  EXPECT_EQ(framesSeen(), std::vector<std::string>{"later:frame"});
  sw.switches.clear();
  engine->runFrame(0.001f);
  EXPECT_EQ(framesSeen(), (std::vector<std::string>{"early:frame", "later:frame"}));
}

TEST_F(FrameLoopTest, ComponentsRejoiningAfterTheirPlacesWentKeepSceneOrderDuringAWalk) {
  Recorder& early = recorder("early");
  Switcher& sw = scene().createObject("switch").addComponent<Switcher>();
  Recorder& middle = recorder("middle");
  Recorder& later = recorder("later");
  runFrames(1);
  early.setEnabled(false);
  later.setEnabled(false);
  // Half the list is empty places: the next walk drops them, so switching back on inserts.
  runFrames(1);
  journal.clear();
  // Inserted ahead of the walk (moving every entry after it) and behind it, mid-walk: each
  // component runs once, in scene order, the earlier one from the next frame on.
  sw.switches = {{&early, true}, {&later, true}};
  middle.throwInFrame = true;
  sw.frames = 0;
  engine->runFrame(0.001f);
  EXPECT_EQ(sw.frames, 1);
  EXPECT_EQ(framesSeen(), (std::vector<std::string>{"middle:frame", "later:frame"}));
  sw.switches.clear();
  middle.throwInFrame = false;
  engine->runFrame(0.001f);
  EXPECT_EQ(framesSeen(), (std::vector<std::string>{"early:frame", "middle:frame", "later:frame"}));
}

TEST_F(FrameLoopTest, ARowOfOneClassSeesSwitchesNewObjectsAndErrorsWithinTheRow) {
  Recorder& r0 = recorder("r0");
  Recorder& r1 = recorder("r1");
  Recorder& r2 = recorder("r2");
  Recorder& r3 = recorder("r3");
  runFrames(1);
  r3.setEnabled(false);
  r0.duringFrame = [&] {
    r2.setEnabled(false);
    r3.setEnabled(true);
    // Enough new objects to move the list's storage while the row is being walked.
    for (int i = 0; i < 64; ++i) recorder("n" + std::to_string(i));
  };
  r1.throwInFrame = true;
  journal.clear();
  engine->runFrame(0.001f);
  std::vector<std::string> want{"r0:frame", "r1:frame", "r3:frame"};
  EXPECT_EQ(framesSeen(), want);  // new objects start next frame, as their first frame comes first
  EXPECT_TRUE(logHas("NullReferenceException in r1 (Recorder.onFrame): Needle"));
  r0.duringFrame = nullptr;
  engine->runFrame(0.001f);
  for (int i = 0; i < 64; ++i) want.push_back("n" + std::to_string(i) + ":frame");
  EXPECT_EQ(framesSeen(), want);
}

TEST_F(FrameLoopTest, AnObjectMadeThroughItsBaseClassRunsItsOwnOverride) {
  // In a row of its own and alone between others.
  for (auto [name, type] : {std::pair{"a", "Recorder"},
                            {"b1", "Blinker"},
                            {"b2", "Blinker"},
                            {"c", "Recorder"},
                            {"b3", "Blinker"},
                            {"d", "Recorder"}})
    recorder(name, nullptr, type);
  runFrames(1);
  journal.clear();
  runFrames(1);
  EXPECT_EQ(framesSeen(),
            (std::vector<std::string>{"a:frame", "b1*:frame", "b2*:frame", "c:frame", "b3*:frame", "d:frame"}));
}

TEST_F(FrameLoopTest, OnlyObjectsAndInterfaceComponentsChangeTheStructure) {
  SceneObject& canvas = scene().createObject("Canvas", nullptr, true);
  canvas.addComponent<Canvas>();
  Image& image = scene().createObject("Image", &canvas, true).addComponent<Image>();
  Button& button = image.sceneObject().addComponent<Button>();
  Recorder& marker = recorder("marker");
  Waiter& sound = marker.sceneObject().addComponent<Waiter>();
  runFrames(1);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool structural;
  };
  const std::vector<Case> cases{
      {"a behaviour switched off", [&] { marker.setEnabled(false); }, false},
      {"a behaviour switched on", [&] { marker.setEnabled(true); }, false},
      {"a behaviour added", [&] { marker.sceneObject().addComponent<Waiter>(); }, false},
      {"a behaviour destroyed", [&] { scene().destroy(sound); }, false},
      {"a graphic switched off", [&] { image.setEnabled(false); }, true},
      {"a pointer handler switched off", [&] { button.setEnabled(false); }, true},
      {"an interface component added", [&] { canvas.addComponent<Image>(); }, true},
      {"an interface component destroyed", [&] { scene().destroy(button); }, true},
      {"an object switched off", [&] { marker.sceneObject().setActive(false); }, true},
      {"an object destroyed", [&] { scene().destroy(marker.sceneObject()); }, true},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = scene().structureVersion();
    c.change();
    runFrames(1);  // destruction takes effect at the end of the frame
    EXPECT_EQ(scene().structureVersion() != before, c.structural) << c.what;
  }
}

TEST_F(FrameLoopTest, FindsByClassSeeDerivedClassesInSceneOrderAndForgetTheDestroyed) {
  SceneObject& first = scene().createObject("first");
  SceneObject& second = scene().createObject("second");
  Waiter& w2 = second.addComponent<Waiter>();
  Waiter& w1 = first.addComponent<Waiter>();
  Recorder& r = recorder("r");
  EXPECT_EQ(scene().findFirst<Waiter>(), &w1);
  EXPECT_EQ(scene().findAll<Waiter>(), (std::vector<Waiter*>{&w1, &w2}));
  // A base class finds every class derived from it, in scene order.
  EXPECT_EQ(scene().findAll<Component>(), (std::vector<Component*>{&w1, &w2, &r}));
  scene().destroy(first);
  EXPECT_EQ(scene().findFirst<Waiter>(), &w2);
  runFrames(1);
  EXPECT_EQ(scene().findAll<Waiter>(), std::vector<Waiter*>{&w2});
  scene().destroy(w2);
  runFrames(1);
  EXPECT_EQ(scene().findFirst<Waiter>(), nullptr);
  // A class first asked for after its last component went is still found when one comes back.
  scene().destroy(r);
  runFrames(1);
  EXPECT_EQ(scene().findFirst<Recorder>(), nullptr);
  EXPECT_TRUE(scene().findAll<Switcher>().empty());
  Recorder& again = second.addComponent<Recorder>();
  Switcher& sw = second.addComponent<Switcher>();
  EXPECT_EQ(scene().findFirst<Recorder>(), &again);
  EXPECT_EQ(scene().findFirst<Switcher>(), &sw);
}

TEST_F(FrameLoopTest, ActivatingInALiveSceneCreatesAndActivatesAtOnce) {
  recorder("a");
  EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:activate"}));
}

TEST_F(FrameLoopTest, InactiveObjectsWaitForActivationAndDeactivationStopsRoutines) {
  SceneObject& parent = scene().createObject("p");
  parent.setActive(false);
  Recorder& r = recorder("c", &parent);
  EXPECT_TRUE(journal.empty());
  parent.setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:create", "c:activate"}));
  runFrames(1);
  EXPECT_EQ(engine->scheduler().runningRoutines(r), 1u);
  parent.setActive(false);
  EXPECT_EQ(engine->scheduler().runningRoutines(r), 0u);
  EXPECT_EQ(journal.back(), "c:deactivate");
  journal.clear();
  parent.setActive(true);
  runFrames(1, 0.02f);
  // Created and started once only; activation again.
  EXPECT_EQ(journal, (std::vector<std::string>{"c:activate", "c:physics", "c:frame", "c:after"}));
}

TEST_F(FrameLoopTest, DisablingAComponentKeepsItsRoutinesButStopsItsFrames) {
  SceneObject& o = scene().createObject("w");
  Waiter& w = o.addComponent<Waiter>();
  w.startRoutine(w.forever());
  runFrames(2);
  w.setEnabled(false);
  runFrames(2);
  EXPECT_EQ(w.seen.size(), 4u);
  o.setActive(false);
  runFrames(2);
  EXPECT_EQ(w.seen.size(), 4u);
}

TEST_F(FrameLoopTest, TimeScaleZeroHoldsGameTimeButNotRealTime) {
  Waiter& w = scene().createObject("w").addComponent<Waiter>();
  w.startRoutine(w.game());
  w.startRoutine(w.real());
  w.invoke(&Waiter::gameTick, 0.5f);
  Recorder& r = recorder("r");
  engine->time().setTimeScale(0);
  journal.clear();
  runSeconds(2.0);
  EXPECT_EQ(w.seen, std::vector<std::string>{"real"});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:physics"), 0);
  EXPECT_DOUBLE_EQ(engine->time().time(), 0.0);
  engine->time().setTimeScale(1);
  runSeconds(1.1);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"real", "call", "game"}));
  (void)r;
}

TEST_F(FrameLoopTest, PhysicsStepsFollowGameTimeInWholeSteps) {
  recorder("r");
  journal.clear();
  runSeconds(1.0);  // 60 frames of 1/60 s: 50 steps of 0.02 s
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:physics"), 50);
  engine->time().setTimeScale(0.5f);
  journal.clear();
  runSeconds(1.0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:physics"), 25);
}

TEST_F(FrameLoopTest, RenderingSeesTheShareOfAStepStillOwed) {
  // Six 60 Hz frames are five 50 Hz steps: what each frame's drawing is owed, in sixths of a step.
  std::vector<float> shares;
  engine->onRender = [&] { shares.push_back(engine->time().physicsShare()); };
  runFrames(6);
  const float expected[] = {5, 4, 3, 2, 1, 0};
  ASSERT_EQ(shares.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(shares[static_cast<std::size_t>(i)], expected[i] / 6, 1e-3f) << i;
  // Paused, nothing more is owed and the drawing holds where it was.
  engine->time().setTimeScale(0);
  runFrames(3);
  EXPECT_NEAR(shares.back(), 0, 1e-3f);
}

TEST_F(FrameLoopTest, DelayedCallsRunInDueOrderAndOnlyCancellingDropsThem) {
  Waiter& w = scene().createObject("w").addComponent<Waiter>();
  w.invoke(&Waiter::gameTick, 0.3f);
  w.invoke(&Waiter::gameTick, 0.1f);  // a later call does not cancel the earlier one
  runSeconds(0.2);
  EXPECT_EQ(w.seen.size(), 1u);
  runSeconds(0.2);
  EXPECT_EQ(w.seen.size(), 2u);
  w.invoke(&Waiter::gameTick, 0.1f);
  w.cancelInvokes();
  runSeconds(0.5);
  EXPECT_EQ(w.seen.size(), 2u);
}

TEST_F(FrameLoopTest, AwaitingARoutineRunsItAsAChild) {
  Waiter& w = scene().createObject("w").addComponent<Waiter>();
  w.startRoutine(w.parent());
  runSeconds(0.4);
  EXPECT_TRUE(w.seen.empty());
  runSeconds(0.3);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(FrameLoopTest, AnErrorInOneComponentIsLoggedAndTheFrameGoesOn) {
  Recorder& bad = recorder("bad");
  bad.throwInFrame = true;
  recorder("good");
  journal.clear();
  runFrames(1);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "good:frame"), journal.end());
  EXPECT_TRUE(logHas("NullReferenceException in bad (Recorder.onFrame): Needle"));
}

TEST_F(FrameLoopTest, DestroyingTakesEffectAtTheEndOfTheFrame) {
  SceneObject& parent = scene().createObject("p");
  Recorder& child = recorder("c", &parent);
  Ref<Recorder> ref(&child);
  runFrames(3);  // its routine has ended
  journal.clear();
  scene().destroy(parent);
  EXPECT_TRUE(ref);  // still there until the frame ends
  runFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:deactivate", "c:destroyed"}));
  EXPECT_EQ(scene().findPath("p/c"), nullptr);
  EXPECT_THROW(ref->note("x"), NullReferenceError);
}

TEST_F(FrameLoopTest, ObjectsCreatedDuringAFrameStartInTheNextWithTheirFirstFrameFirst) {
  recorder("a");
  runFrames(1);
  journal.clear();
  recorder("late");
  EXPECT_EQ(journal, (std::vector<std::string>{"late:create", "late:activate"}));
  journal.clear();
  runFrames(1);
  ASSERT_GE(journal.size(), 2u);
  auto first = std::find(journal.begin(), journal.end(), "late:first");
  auto frame = std::find(journal.begin(), journal.end(), "late:frame");
  EXPECT_LT(first, frame);
}

TEST_F(FrameLoopTest, LookupsSeeOnlyActiveObjects) {
  SceneObject& a = scene().createObject("GameEngine");
  a.tag = "Player";
  SceneObject& b = scene().createObject("Hidden", &a);
  b.addComponent<Waiter>();
  EXPECT_EQ(scene().find("GameEngine"), &a);
  EXPECT_EQ(scene().findWithTag("Player"), &a);
  EXPECT_NE(scene().findFirst<Waiter>(), nullptr);
  a.setActive(false);
  EXPECT_EQ(scene().find("GameEngine"), nullptr);
  EXPECT_EQ(scene().findWithTag("Player"), nullptr);
  EXPECT_EQ(scene().findFirst<Waiter>(), nullptr);
  EXPECT_EQ(scene().findPath("GameEngine/Hidden"), &b);  // paths reach inactive objects
}

TEST_F(FrameLoopTest, TimeCountsFramesAndClampsLongStalls) {
  runFrames(3, 0.1f);
  EXPECT_EQ(engine->time().frameCount(), 3);
  EXPECT_NEAR(engine->time().time(), 0.3, 1e-6);
  engine->runFrame(5.0f);
  EXPECT_NEAR(engine->time().deltaTime(), Time::kMaximumDeltaTime, 1e-6);
  EXPECT_NEAR(engine->time().unscaledTime(), 5.3, 1e-6);
}

}  // namespace
}  // namespace snow::test
