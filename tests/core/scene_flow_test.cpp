// The loading scene, the download bar, the course's mode choice and the pause menu.
#include <gtest/gtest.h>

#include "core/LoaderBarImageController.h"
#include "core/MenuEngine.h"
#include "core/TutorialOrLoading.h"
#include "core/core_components.h"
#include "core/loadinng.h"
#include "core/prefs_store.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_pack.h"

namespace snow::test {
namespace {

// Follows the route between scenes through saved keys: whoever wants to leave a scene stores the
// target's name under "Load" and opens "Loading", which reads the name, removes the key and builds
// the target. The base fixture supplies a fake pack holding those scenes; one derived fixture
// wires a download bar, the other builds the course's mode chooser or the pause menu on request. A
// scene asked for shows after the next frame, so tests run a frame between asking and checking.
// Components are wired on an inactive object that is then switched on, so their start-up code
// finds its fields set.
class SceneFlowTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerCoreComponents(r); }
  void prepare() override {
    // This list is the build order that NEXT LEVEL walks, so its sequence matters: the maps must
    // follow Garage. Being listed gives a scene no content; the scene() calls below do that.
    auto pack = std::make_shared<FakePack>(
        "garage", std::vector<std::string>{"Startup", "Loading", "TutorialScene", "Garage", "MapA", "MapB", "MapC"});
    pack->scene("Loading", [](Scene& s) {
      SceneObject& o = s.createObject("Loader");
      SceneObject& needle = s.createObject("Needle");
      o.addComponent<loadinng>().Needle = &needle.transform();
    });
    // The target takes several build steps, so the needle has frames to turn in.
    pack->scene(
        "Garage", [](Scene& s) { s.createObject("GarageThing"); }, 5);
    // Yard gets content but no place in the build order, which the next-level test needs for its
    // last case.
    pack->scene("TutorialScene").scene("MapA").scene("MapB").scene("MapC").scene("Yard");
    engine->scenes().addPack(pack);
  }
  PrefsStore& prefs() { return engine->prefs(); }
};

TEST_F(SceneFlowTest, TheNeedleTurnsWithTheLoadAndTopsOutAtFull) {
  EXPECT_FLOAT_EQ(loadinng::needleAngle(0.45f), -135.0f);
  EXPECT_FLOAT_EQ(loadinng::needleAngle(0.9f), -270.0f);
  EXPECT_FLOAT_EQ(loadinng::needleAngle(1.0f), -270.0f);  // never more than a full needle
  EXPECT_FLOAT_EQ(loadinng::needleAngle(0.0f), 0.0f);
}

TEST_F(SceneFlowTest, LoadingOpensTheStoredTargetAndConsumesLoad) {
  // Starting from scale 0 makes the later check for 1 prove that the loading scene itself lifts
  // the pause.
  engine->time().setTimeScale(0);  // a paused game
  keys::Load.set(prefs(), "Garage");
  engine->scenes().load("Loading");
  runFrames(1);
  ASSERT_EQ(scene().name(), "Loading");
  runFrames(1);  // first frame of the loading scene: unpaused
  EXPECT_EQ(engine->time().timeScale(), 1.0f);
  EXPECT_TRUE(keys::Load.exists(prefs()));
  runFrames(1);  // after one frame's wait the load starts and "Load" goes
  EXPECT_FALSE(keys::Load.exists(prefs()));
  // Garage takes five build steps, so two more frames leave the load unfinished and the needle
  // between its ends.
  runFrames(2);
  Transform& needle = scene().findPath("Needle")->transform();
  float angle = needle.localEulerAngles().z;
  // A full needle, -270, reads as 90 and an unmoved one as 0, so a reading above 90 rules out
  // both; -135, for example, reads as 225.
  EXPECT_GT(angle, 90.0f);  // part way round: -x degrees shows as 360-x
  EXPECT_LT(angle, 360.0f);
  runFrames(10);
  EXPECT_EQ(scene().name(), "Garage");
  EXPECT_NE(scene().findPath("GarageThing"), nullptr);
  EXPECT_FALSE(keys::Load.exists(prefs()));
}

TEST_F(SceneFlowTest, LoadingWithoutATargetSaysWhyAndGoesToTheGarage) {
  struct Case {
    const char* target;
    const char* why;
  };
  const Case cases[] = {
      {"", "no scene is named under \"Load\""},
      {"NoSuchScene", "\"NoSuchScene\" named under \"Load\" does not exist"},
      {"Broken", "\"Broken\" named under \"Load\" cannot be loaded"},
  };
  // This pack holds the scene but marks it invalid, which separates the third case from the
  // second: the name is found, yet the scene cannot be built.
  auto broken = std::make_shared<FakePack>("broken");
  broken->scene("Broken").invalid("Broken");
  engine->scenes().addPack(broken);
  for (const Case& c : cases) {
    // The empty target leaves the key unset rather than storing an empty string.
    if (*c.target) keys::Load.set(prefs(), c.target);
    engine->scenes().load("Loading");
    // Enough frames for Loading to open, wait, fall back and finish the five-step Garage build.
    runFrames(15);
    EXPECT_EQ(scene().name(), "Garage") << c.target;
    EXPECT_TRUE(logHas(std::string(c.why) + "; going to \"Garage\" instead")) << c.target;
    EXPECT_FALSE(keys::Load.exists(prefs()));
  }
  // Logged in addition to the fallback message, so the reason the content was rejected is not
  // lost.
  EXPECT_TRUE(logHas("Scene 'Broken' cannot be loaded: its content is invalid (1 error):"));
}

class DownloadBarTest : public SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    SceneObject& o = scene().createObject("Bar", nullptr, true);
    o.setActive(false);
    bar = &o.addComponent<LoaderBarImageController>();
    bar->FillBar = &scene().createObject("Fill", nullptr, true).addComponent<Image>();
    bar->Stripe = &scene().createObject("Stripe", nullptr, true).addComponent<RawImage>();
    bar->_rt = scene().createObject("Body", nullptr, true).rectTransform();
    bar->_knob = scene().createObject("Knob", nullptr, true).rectTransform();
    bar->loaderInfo = &scene().createObject("Info", nullptr, true).addComponent<Text>();
    bar->downloadingText = &scene().createObject("Caption", nullptr, true).addComponent<Text>();
    // A colour other than a plain default, so a caption whose colour is replaced, not just faded,
    // would fail below.
    bar->downloadingText->color = {0.2f, 0.4f, 0.6f, 1};
    bar->stripeSpeed = 2;
    o.setActive(true);
  }
  LoaderBarImageController* bar = nullptr;
};

TEST_F(DownloadBarTest, ShowsTheFiguresOfItsProgress) {
  struct Case {
    float progress;
    const char* caption;
    const char* percent;
    float width, knob;
  };
  // Width is 468 times progress, while the knob follows it only within 50 to 415: 0.05 gives a
  // width of 23.4 but a knob at 50, and 0.95 gives 444.6 but 415. Megabytes are cut, not rounded:
  // 0.95 * 250 = 237.5 shows as 237. Progress above 1 looks the same as 1.
  const Case cases[] = {
      {0.5f, "DOWNLOADING game content 125MB/250MB", "50", 234, 234},
      {0.05f, "DOWNLOADING game content 12MB/250MB", "5", 23.4f, 50},
      {0.95f, "DOWNLOADING game content 237MB/250MB", "95", 444.6f, 415},
      {1.0f, "DOWNLOAD COMPLETED!", "100", 468, 415},
      {1.5f, "DOWNLOAD COMPLETED!", "100", 468, 415},
  };
  for (const Case& c : cases) {
    bar->progress = c.progress;
    runFrames(1);
    EXPECT_EQ(bar->downloadingText->text, c.caption) << c.progress;
    EXPECT_EQ(bar->loaderInfo->text, c.percent) << c.progress;
    EXPECT_NEAR(bar->_rt->sizeDelta().x, c.width, 1e-3f) << c.progress;
    EXPECT_FLOAT_EQ(bar->_rt->sizeDelta().y, 87);
    EXPECT_NEAR(bar->_knob->anchoredPosition().x, c.knob, 1e-3f) << c.progress;
    EXPECT_FLOAT_EQ(bar->FillBar->fillAmount(), std::min(c.progress, 1.0f));
    EXPECT_FLOAT_EQ(bar->Stripe->uvSize.x, std::min(c.progress, 1.0f));
  }
  // The caption keeps its colour and pulses its alpha between 0.5 and 1.
  Color col = bar->downloadingText->color;
  EXPECT_FLOAT_EQ(col.r, 0.2f);
  EXPECT_GE(col.a, 0.5f);
  EXPECT_LE(col.a, 1.0f);
  // The stripe scrolls by real time, also while paused.
  float before = bar->stripeSlider;
  engine->time().setTimeScale(0);
  runFrames(30);
  // 30 frames of 1/60 s at a stripeSpeed of 2 move the stripe by 1.0; scaled time would give 0
  // here.
  EXPECT_NEAR(bar->stripeSlider - before, 30 * (1.0f / 60) * 2, 1e-4f);
}

// Holds builders instead of a SetUp because both components read saved keys as they start: a test
// sets the keys and the scene first, then calls course() or menu().
class CourseAndMenuTest : public SceneFlowTest {
 protected:
  // The returned component belongs to the current scene, so a test that replaces the scene has to
  // call this again.
  TutorialOrLoading& course() {
    SceneObject& o = scene().createObject("GameEngine");
    o.setActive(false);
    auto& t = o.addComponent<TutorialOrLoading>();
    t.tuto = &scene().createObject("Tuto");
    t.load = &scene().createObject("Load");
    t.GetOut = &scene().createObject("GetOut");
    t._text = &scene().createObject("MainMenu", nullptr, true).addComponent<Text>();
    // No field is set to this object, yet plain mode is expected to switch it off, so its name
    // must stay as it is.
    scene().createObject("FingerTutorial");
    o.setActive(true);
    runFrames(1);
    return t;
  }
  MenuEngine& menu() {
    SceneObject& o = scene().createObject("PauseLayer");
    o.setActive(false);
    auto& m = o.addComponent<MenuEngine>();
    m.PauseMenu = &scene().createObject("PauseMenu");
    m.PauseMenu->setActive(false);
    m.Settings = &scene().createObject("Settings");
    m.Settings->setActive(false);
    m.Menu = &scene().createObject("Menu");
    m.NextLevelButton = &scene().createObject("NextLevel", m.Menu.get());
    // Pairs a scene with the key that records its purchase. The position in the list is the number
    // saved under "_map": MapC is third, so opening it saves 2.
    m.Levels = {{"MapA", "FARMLAND"}, {"MapB", "PASS"}, {"MapC", "VILLAGE"}};
    o.setActive(true);
    runFrames(1);
    return m;
  }
};

TEST_F(CourseAndMenuTest, TheCourseShowsGuidedOrPlainModeByTutoOrLoad) {
  keys::TutoOrLoad.set(prefs(), 1);
  TutorialOrLoading& guided = course();
  EXPECT_TRUE(guided.tuto->activeSelf());
  EXPECT_FALSE(guided.load->activeSelf());
  EXPECT_FALSE(guided.GetOut->activeSelf());
  EXPECT_TRUE(scene().findPath("FingerTutorial")->activeSelf());
  EXPECT_EQ(guided._text->text, "Main Menu");
  // In guided mode this call must not change the scene, so the fixture's own "Test" is still open
  // a frame later.
  guided.Lodaded();  // the course goes on
  runFrames(1);
  EXPECT_EQ(scene().name(), "Test");

  engine->scenes().startEmpty("TutorialScene");
  prefs().deleteKey("TutoOrLoad");  // absent: not in course mode here
  TutorialOrLoading& plain = course();
  EXPECT_FALSE(plain.tuto->activeSelf());
  EXPECT_TRUE(plain.load->activeSelf());
  EXPECT_TRUE(plain.GetOut->activeSelf());
  EXPECT_FALSE(scene().findPath("FingerTutorial")->activeSelf());
  plain.Lodaded();
  EXPECT_EQ(keys::Load.get(prefs()), "Garage");
  runFrames(1);
  EXPECT_EQ(scene().name(), "Loading");
}

// Setting TutoOrLoad to 0 matters beyond this scene: start-up routes on the same key, and a 1 left
// behind would send the next launch to the course again.
TEST_F(CourseAndMenuTest, LeavingTheCourseForTheGarageEndsCourseMode) {
  keys::TutoOrLoad.set(prefs(), 1);
  course().LoadGarage();
  EXPECT_EQ(keys::TutoOrLoad.get(prefs()), 0);
  EXPECT_EQ(keys::Load.get(prefs()), "Garage");
  runFrames(1);
  EXPECT_EQ(scene().name(), "Loading");
}

TEST_F(CourseAndMenuTest, PauseTogglesTimeAndTheMenu) {
  MenuEngine& m = menu();
  EXPECT_EQ(engine->time().targetFrameRate(), 60);
  m.TogglePause();
  EXPECT_EQ(engine->time().timeScale(), 0.0f);
  EXPECT_TRUE(m.PauseMenu->activeSelf());
  m.TogglePause();
  EXPECT_EQ(engine->time().timeScale(), 1.0f);
  EXPECT_FALSE(m.PauseMenu->activeSelf());
  // Any scale other than 1 counts as paused.
  engine->time().setTimeScale(0.5f);
  m.TogglePause();
  EXPECT_EQ(engine->time().timeScale(), 1.0f);

  // Settings and Menu trade places: one toggle shows the first and hides the second, the next
  // toggle undoes it.
  m.ToggleOptions();
  EXPECT_TRUE(m.Settings->activeSelf());
  EXPECT_FALSE(m.Menu->activeSelf());
  m.ToggleOptions();
  EXPECT_FALSE(m.Settings->activeSelf());
  EXPECT_TRUE(m.Menu->activeSelf());
}

TEST_F(CourseAndMenuTest, RestartGoesThroughLoading) {
  engine->scenes().startEmpty("MapA");
  menu().Restart();
  EXPECT_EQ(keys::Load.get(prefs()), "MapA");
  runFrames(1);
  EXPECT_EQ(scene().name(), "Loading");
}

// NEXT LEVEL never opens a map the player has not bought: it passes over those, and with none
// left it is hidden; the map it opens is the one whose progress is saved there ("_map").
TEST_F(CourseAndMenuTest, NextLevelOpensTheNextMapThePlayerOwns) {
  struct Case {
    const char* from;
    std::vector<const char*> owned;
    const char* opens;  // nullptr: none, the control is hidden
    int map;            // "_map" saved, -1 none
  };
  // In the fourth row the walk from MapA meets MapB, whose key PASS is not owned, passes over it
  // and stops at MapC, owned through VILLAGE, saving 2. A target that is not a map, such as
  // Garage, needs no purchase and saves no "_map".
  const Case cases[] = {
      {"TutorialScene", {}, "Garage", -1},  // not a map: the next scene as ever
      {"Garage", {"FARMLAND"}, "MapA", 0},
      {"MapA", {"FARMLAND"}, nullptr, -1},
      {"MapA", {"FARMLAND", "VILLAGE"}, "MapC", 2},
      {"MapA", {"FARMLAND", "PASS", "VILLAGE"}, "MapB", 1},
      {"MapC", {"FARMLAND", "PASS", "VILLAGE"}, nullptr, -1},  // the last of the build order
      {"Yard", {}, "Garage", -1},                              // outside the build order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " owning " + std::to_string(c.owned.size()));
    // The save is shared by the rows, so purchases and results of the previous row are removed
    // first.
    for (const char* key : {"FARMLAND", "PASS", "VILLAGE", "Load", "_map"}) prefs().deleteKey(key);
    for (const char* key : c.owned) keys::owned(key).set(prefs(), 1);
    engine->scenes().startEmpty(c.from);
    MenuEngine& m = menu();
    EXPECT_EQ(m.NextLevelButton->activeSelf(), c.opens != nullptr);
    // Called even when the control is hidden: the method must then do nothing by itself, leaving
    // "Load" empty and the scene unchanged.
    m.NextLevel();
    EXPECT_EQ(keys::Load.get(prefs()), c.opens ? c.opens : "");
    // The hasKey test keeps an absent number apart from a saved 0, which is MapA.
    EXPECT_EQ(prefs().hasKey("_map") ? keys::Map.get(prefs()) : -1, c.map);
    runFrames(1);
    EXPECT_EQ(scene().name(), c.opens ? "Loading" : c.from);
  }
}

// A map bought while the menu's scene runs (the garage has one too) shows at the next pause.
TEST_F(CourseAndMenuTest, TheNextLevelControlFollowsWhatIsOwnedAtEachPause) {
  keys::owned("FARMLAND").set(prefs(), 1);
  engine->scenes().startEmpty("MapA");
  MenuEngine& m = menu();
  EXPECT_FALSE(m.NextLevelButton->activeSelf());
  keys::owned("PASS").set(prefs(), 1);
  // The purchase above changes nothing on screen by itself; pausing is what looks at ownership
  // again.
  m.TogglePause();
  EXPECT_TRUE(m.NextLevelButton->activeSelf());
}

}  // namespace
}  // namespace snow::test
