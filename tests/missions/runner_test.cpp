// The mission runner: offering, starting, waypoints and cargo, completion, coins and progress.
#include <gtest/gtest.h>

#include <climits>

#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

/// One waypoint: its actions, or none for a plain point.
struct Point {
  // When false, mission() adds no QuestNeedle and ignores the remaining fields. The tests fill
  // this struct by position, so the order is part of its use: {true, true, false, false, false, 1}
  // is a needle that loads cargo piece 1. Reordering the fields would silently change those
  // missions.
  bool needle = false;
  bool load = false, unload = false, hideProp = false, banner = false;
  int cargo = 0;
};

// Builds one runner with the objects it refers to, then lets each test add missions and drive
// them. The order matters: mission() calls come first, then begin(), then arrive() or finish(),
// because Targets is filled only when a mission is offered.
class RunnerTest : public MissionFixture {
 protected:
  // The level, vehicle and carrying parts must exist before the runner is wired, since ge and hcl
  // are copied into it here. The Runner object is created inactive, so its first frame waits until
  // begin() has saved the mission to offer.
  void SetUp() override {
    MissionFixture::SetUp();
    buildLevel();
    buildVehicle();
    buildCarrying();
    keys::CarId.set(prefs(), 0);
    keys::Map.set(prefs(), 0);
    // Licence B is granted to every test, and it is the default licence of mission(). Tests with
    // Licences::H missions set "H" themselves when the mission should be playable.
    prefs().setInt("B", 1);
    SceneObject& o = object("Runner", nullptr, false);
    qm = &o.addComponent<QuestManger>();
    qm->VehicleName = "Tow Truck";
    qm->_GE = ge;
    qm->_hcl = hcl;
    SceneObject& ids = object("Indicator");
    qm->_Ids = &ids.addComponent<IndicatorScript>();
    qm->_Ids->_as = &ids.addComponent<AudioSource>();
    qm->_Ids->QuestText = &label("Banner", canvas);
    qm->_header = &object("Title").addComponent<QuestTexts>();
    qm->_header->_text = &label("TitleText", canvas);
    SceneObject& trigger = object("Trigger");
    trigger.transform().setPosition({1000, 0, 0});  // away from the vehicle until a target is placed
    trigger.addComponent<BoxCollider>().isTrigger = true;
    trigger.addComponent<TaskTrigger>();
    qm->questTrigger = &trigger.transform();
  }
  /// Adds a mission whose waypoints lie 50 m apart along x.
  QuestManger::Quests& mission(int price, const std::vector<Point>& points, Licences licence = Licences::B,
                               float factor = 1) {
    // The index is taken before the push, so it equals the mission's place in QuestList. It also
    // keeps names and starts distinct: mission 0 starts at z = 10, mission 1 at z = 20.
    int n = static_cast<int>(qm->QuestList.size());
    QuestManger::Quests q;
    q.QuestName = "Mission " + std::to_string(n);
    q.Description = "Deliver";
    q.Price = price;
    q.LicenceType = licence;
    q.MassMultipler = factor;
    SceneObject& start = object("Start" + std::to_string(n));
    start.transform().setPosition({0, 0, 10.0f * static_cast<float>(n + 1)});
    q.StartingPoint = &start.transform();
    SceneObject& nodes = object("Nodes" + std::to_string(n), nullptr, false);
    q.Nodes = &nodes.transform();
    for (std::size_t i = 0; i < points.size(); ++i) {
      SceneObject& w = object("W" + std::to_string(i), &nodes);
      // Waypoint 0 lies at x = 50, waypoint 1 at x = 100, clear of the starting points, which all
      // have x = 0.
      w.transform().setLocalPosition({50.0f * static_cast<float>(i + 1), 0, 0});
      if (!points[i].needle) continue;
      auto& needle = w.addComponent<QuestNeedle>();
      needle.LoadCargo = points[i].load;
      needle.HideCarho = points[i].unload;
      needle.CargoNo = points[i].cargo;
      needle.HideQuestObject = points[i].hideProp;
      needle.ShowInterface = points[i].banner;
      needle.Message = "at " + std::to_string(i);
    }
    // The prop and the nodes start inactive, so a test can see that the offer is what switches
    // them on.
    q.ObjectBeforeStart = &object("Prop" + std::to_string(n), nullptr, false);
    qm->QuestList.push_back(q);
    // The reference points into QuestList, and a growing list may move its elements. Callers
    // therefore finish with it before adding another mission.
    return qm->QuestList.back();
  }
  // Saves `next` as the selected mission before waking the runner, because the runner reads that
  // key on its first frame. The 2.1 s run just passes the two-second delay before the offer.
  void begin(int next = 0) {
    keys::selectedMission(0, 0).set(prefs(), next);
    qm->sceneObject().setActive(true);
    runSeconds(2.1);
  }
  /// Arrives at the current target and waits for the next one to be placed.
  void arrive() {
    // Calls the runner directly, bypassing the trigger volume and its check of who entered. The
    // wait is needed because further arrivals are ignored until the next target is placed.
    qm->Arrived();
    runSeconds(0.6);
  }
  /// Starts the offered mission and drives through all its waypoints.
  void finish() {
    // Targets is empty until the mission is offered, so calling this earlier would make one
    // arrival only. The loop runs to n inclusive because the start is an arrival too: a mission
    // with one waypoint takes two.
    int n = static_cast<int>(qm->QuestList.at(static_cast<std::size_t>(qm->CurrentQuest)).Targets.size());
    for (int i = 0; i <= n; ++i) arrive();
  }
  int coins() { return keys::Coins.get(prefs()); }
  // Owned by the Runner scene object, not by the fixture; valid while that object lives.
  QuestManger* qm = nullptr;
};

TEST_F(RunnerTest, TwoSecondsInTheMissionIsOfferedAtItsStartingPoint) {
  mission(100, {{}, {}});
  begin();
  EXPECT_TRUE(logHas("QuestCheck"));
  EXPECT_EQ(qm->_Ids->QuestText->text, "New Mission Available");
  EXPECT_EQ(qm->_Ids->ObjectPosition.get(), qm->QuestList[0].StartingPoint.get());
  EXPECT_FALSE(qm->_Ids->_skipWaiting);
  EXPECT_EQ(qm->questTrigger->position(), qm->QuestList[0].StartingPoint->position());
  // mission() fills only Nodes; the two targets are gathered from its children by the offer.
  EXPECT_EQ(qm->QuestList[0].Targets.size(), 2u);
  EXPECT_TRUE(qm->QuestList[0].Nodes->sceneObject().activeSelf());
  EXPECT_TRUE(qm->QuestList[0].ObjectBeforeStart->activeSelf());
  EXPECT_FALSE(ge->NoNewObj->activeSelf());
}

// Index 2 equals the length of the two-mission list, so it is the first index past the end.
// PrepareQuest is called directly, without the delay, and must refuse each case by showing
// NoNewObj.
TEST_F(RunnerTest, NoMissionIsOfferedPastTheListOrWithoutItsLicence) {
  struct Case {
    const char* what;
    int next;
  } cases[] = {{"a licence the player lacks", 0}, {"past the end of the list", 2}, {"a negative index", -1}};
  mission(100, {{}}, Licences::H);
  mission(100, {{}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hidden again for each case, or the first refusal would make the later checks pass.
    ge->NoNewObj->setActive(false);
    qm->CurrentQuest = c.next;
    qm->PrepareQuest();
    EXPECT_TRUE(ge->NoNewObj->activeSelf());
  }
  // The counterpart: the same index 0 is accepted once "H" is set, so the licence alone caused the
  // first refusal.
  prefs().setInt("H", 1);
  ge->NoNewObj->setActive(false);
  qm->CurrentQuest = 0;
  qm->PrepareQuest();
  EXPECT_FALSE(ge->NoNewObj->activeSelf());
}

// A saved next mission that names none of the list (a damaged save) is the garage's pick: the
// first licensed mission not done, or mission 0; said once. The list's length is the list done.
TEST_F(RunnerTest, ASavedMissionOutsideTheListIsTheOneTheGarageWouldSelect) {
  mission(100, {{}});
  mission(100, {{}}, Licences::H);
  mission(100, {{}});
  mission(100, {{}});
  // With mission 0 done and mission 1 needing the absent licence H, the garage's pick is mission
  // 2.
  keys::missionCompleted(0, 0, 0).set(prefs(), 1);
  struct Case {
    int saved;
    int offered;
    bool said;
  };
  // 4 equals the list's length and stays 4, meaning all done. 1 stays 1 although its licence is
  // missing, because only an index outside the list is replaced; the licence is checked later, by
  // PrepareQuest.
  for (Case c : {Case{999, 2, true}, Case{-1, 2, true}, Case{INT_MIN, 2, true}, Case{4, 4, false}, Case{1, 1, false}}) {
    SCOPED_TRACE(c.saved);
    Log& log = engine->log();
    const std::size_t before = log.count("saved \"C0M0\" = ");
    const std::size_t suppressed = log.suppressed();
    prefs().setInt("C0M0", c.saved);
    qm->onFirstFrame();
    EXPECT_EQ(qm->CurrentQuest, c.offered);
    // The log may suppress a repeated line instead of storing it, so stored and suppressed lines
    // are added together. Either way a replaced index must account for exactly one.
    EXPECT_EQ(log.count("saved \"C0M0\" = ") - before + (log.suppressed() - suppressed), c.said ? 1u : 0u);
  }
  EXPECT_TRUE(logHas("saved \"C0M0\" = 999 names no mission of its 4; offering mission 2, as the garage would select"));
  // Nothing new left: mission 0, as the garage's list selects then.
  for (int j = 1; j < 4; ++j) keys::missionCompleted(0, 0, j).set(prefs(), 1);
  prefs().setInt("C0M0", 999);
  qm->onFirstFrame();
  EXPECT_EQ(qm->CurrentQuest, 0);
}

// The progress keys name the chosen vehicle and the map each in its own place.
TEST_F(RunnerTest, ProgressKeysComposeTheVehicleAndTheMapEachInItsPlace) {
  // Four missions make indices 1 to 3 valid, and the last case then saves 4, the list's length.
  for (int i = 0; i < 4; ++i) mission(100, {{}});
  struct Case {
    int car, map, mission;
    const char* selected;
    const char* done;
  };
  // Car and map differ in every case, so swapping them gives another key. For car 1, map 2,
  // mission 1 the choice is read from C1M2, completion goes to M2C1L1, and C1M2 becomes 2.
  for (Case c : {Case{1, 2, 1, "C1M2", "M2C1L1"}, Case{2, 3, 2, "C2M3", "M3C2L2"}, Case{3, 1, 3, "C3M1", "M1C3L3"}}) {
    SCOPED_TRACE(c.done);
    keys::CarId.set(prefs(), c.car);
    keys::Map.set(prefs(), c.map);
    prefs().setInt(c.selected, c.mission);
    qm->onFirstFrame();  // as a level starts
    EXPECT_EQ(qm->CurrentQuest, c.mission);
    qm->QuestStarter(c.mission);
    qm->LevelFinished();
    EXPECT_EQ(prefs().getInt(c.done), 1);
    EXPECT_EQ(prefs().getInt(c.selected), c.mission + 1);
  }
  // These are the keys a swap would write. None coincides with a correct key of another case, so
  // finding one can only mean a swap.
  for (const char* swapped : {"C2M1", "M1C2L1", "C3M2", "M2C3L2", "C1M3", "M3C1L3"})
    EXPECT_FALSE(prefs().hasKey(swapped)) << swapped;
}

TEST_F(RunnerTest, DrivingIntoTheStartStartsTheMissionAndRepeatedEntriesAreIgnored) {
  mission(100, {{}, {}, {}});
  begin();
  arrive();
  EXPECT_TRUE(qm->OnQuest);
  EXPECT_TRUE(car->fuelConsumption);
  EXPECT_EQ(qm->_header->_text->text, "Mission 0");
  EXPECT_TRUE(qm->_Ids->_skipWaiting);
  EXPECT_EQ(qm->questTrigger->position(), qm->QuestList[0].Targets[0]->position());
  // The first of these three calls is the arrival at waypoint 0 and leaves CurrentTransform at 1.
  // If the other two counted, waypoints would be skipped while the vehicle stood in one place.
  qm->Arrived();
  qm->Arrived();  // inside the trigger still: nothing until the next target is placed
  qm->Arrived();
  EXPECT_EQ(qm->CurrentTransform, 1);
  runSeconds(0.3);
  EXPECT_EQ(qm->questTrigger->position(), qm->QuestList[0].Targets[1]->position());
}

TEST_F(RunnerTest, TheTriggerTellsTheRunnerOnlyAboutThePlayersVehicle) {
  mission(100, {{}});
  begin();
  auto* trigger = qm->questTrigger->sceneObject().getComponent<TaskTrigger>();
  TriggerEntry stranger;
  stranger.otherObject = &object("Deer");
  trigger->onTriggerEntry(stranger);
  EXPECT_FALSE(qm->OnQuest);
  TriggerEntry wheel;  // a child collider of the vehicle: its root is tagged "Player"
  wheel.otherObject = &car->cargoPool->sceneObject();
  trigger->onTriggerEntry(wheel);
  EXPECT_TRUE(qm->OnQuest);
}

TEST_F(RunnerTest, TheTriggerKnowsTheVehicleUnderTheSpawnersUntaggedRoot) {
  // As the map scenes hold it: the spawner's vehicle root, untagged, over the tagged body.
  mission(100, {{}});
  begin();
  SceneObject& root = object("Vehicle0");
  // Now the tagged body is no longer the root, and the trailer shares that root with it. A check
  // of the root's tag would miss the player, and accepting anything under the root would let the
  // trailer in.
  car->transform().setParent(&root.transform(), true);
  auto* trigger = qm->questTrigger->sceneObject().getComponent<TaskTrigger>();
  TriggerEntry trailer;  // a sibling of the body under the same root: not the player
  trailer.otherObject = &object("Trailer", &root);
  trigger->onTriggerEntry(trailer);
  EXPECT_FALSE(qm->OnQuest);
  TriggerEntry body;
  body.otherObject = &car->sceneObject();
  trigger->onTriggerEntry(body);
  EXPECT_TRUE(qm->OnQuest);
}

// The empty vehicle weighs 8000 and the factor is 2, so each load gives 16000. At the second
// waypoint the unloading has to come first: 32000 would mean the new load was put on top of the
// old one, 8000 that the unloading came last.
TEST_F(RunnerTest, UnloadingThenLoadingAtOneWaypointKeepsTheMass) {
  Point load{true, true, false, false, false, 1};
  Point swap{true, true, true, true, false, 0};
  mission(100, {load, swap, {}}, Licences::H, 2);
  prefs().setInt("H", 1);
  begin();
  arrive();  // start
  arrive();  // waypoint 0 loads piece 1
  EXPECT_FLOAT_EQ(body->mass, 16000);
  EXPECT_TRUE(hcl->sceneObject().activeSelf());
  EXPECT_EQ(hcl->Licence, Licences::H);
  EXPECT_TRUE(car->carrying);
  EXPECT_TRUE(car->cargoPool->child(1)->sceneObject().activeSelf());
  arrive();  // waypoint 1 unloads all, loads piece 0, hides the prop
  EXPECT_FLOAT_EQ(body->mass, 16000);
  EXPECT_TRUE(car->cargoPool->child(0)->sceneObject().activeSelf());
  EXPECT_FALSE(car->cargoPool->child(1)->sceneObject().activeSelf());
  EXPECT_FALSE(qm->QuestList[0].ObjectBeforeStart->activeSelf());
  EXPECT_TRUE(hcl->sceneObject().activeSelf());
  EXPECT_EQ(body->velocity(), (Vec3{0, 0, 0}));
}

TEST_F(RunnerTest, AClassBLoadNeedsNoGaugeAndUnloadingClearsTheCarryingFlag) {
  Point load{true, true, false, false, false, 0};
  Point unload{true, false, true, false, false, 0};
  mission(100, {load, unload, {}}, Licences::B, 1.5f);
  begin();
  arrive();
  arrive();
  EXPECT_FALSE(hcl->sceneObject().activeSelf());
  EXPECT_FLOAT_EQ(body->mass, 12000);
  // Set by hand, so that the unloading has a flag to clear whatever the class B load did with it.
  car->carrying = true;
  arrive();
  EXPECT_FALSE(car->carrying);
  EXPECT_FLOAT_EQ(body->mass, 8000);
  EXPECT_FALSE(car->cargoPool->child(0)->sceneObject().activeSelf());
}

TEST_F(RunnerTest, ABannerWaypointShowsItsMessageAndAPlainOneHidesTheBanner) {
  Point banner{true, false, false, false, true, 0};
  mission(100, {banner, {}, {}});
  begin();
  arrive();
  arrive();
  EXPECT_EQ(qm->_Ids->QuestText->text, "at 0");
  EXPECT_FALSE(qm->_Ids->_skipWaiting);
  // The flag is already false after the banner. Without this line the check after the plain
  // waypoint would pass even if that waypoint did nothing.
  qm->_Ids->_skipWaiting = true;
  arrive();
  EXPECT_FALSE(qm->_Ids->_skipWaiting);
  EXPECT_EQ(qm->_Ids->QuestText->text, "at 0");
}

// Indices 2 and 15 earn 450 on top of the price (1000 becomes 1450, 10 becomes 460), while index 3
// earns the price alone. Index 0 has price 0 and still has to record its completion.
TEST_F(RunnerTest, CompletionPaysTheBonusOnItsIndices) {
  struct Case {
    int index, price, paid;
    bool bonus;
  } cases[] = {{2, 1000, 1450, true}, {3, 1000, 1000, false}, {15, 10, 460, true}, {0, 0, 0, false}};
  for (int i = 0; i < 16; ++i) mission(i == 0 ? 0 : (i == 15 ? 10 : 1000), {{}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Starting from 7 coins shows that the payment is added to the balance and does not replace
    // it.
    keys::Coins.set(prefs(), 7);
    // Drops the delayed offer the previous case left behind, which could otherwise replace the
    // mission prepared here.
    qm->cancelInvokes();
    qm->CurrentQuest = c.index;
    qm->PrepareQuest();
    finish();
    EXPECT_EQ(coins(), 7 + c.paid);
    EXPECT_EQ(ge->_bonus, c.bonus);
    EXPECT_EQ(prefs().getInt("M0C0L" + std::to_string(c.index)), 1);
    EXPECT_EQ(keys::selectedMission(0, 0).get(prefs()), c.index + 1);
    EXPECT_FALSE(car->fuelConsumption);
    // Leaves the results screen, where game time stands still; the next case's waits need a
    // running clock.
    ge->MoveOn();
  }
}

TEST_F(RunnerTest, TheExtraRewardIsHalfThePriceAndPaidAgainPerVideo) {
  mission(1001, {{}});
  mission(200, {{}});
  begin();
  finish();
  // Integer division: 1001 / 2 gives 500. Each call then adds that same 500, taking the coins from
  // 1001 to 1501, 2001 and 2501.
  EXPECT_EQ(qm->extraReward, 500);
  EXPECT_EQ(coins(), 1001);
  qm->ApplyExtra();
  EXPECT_EQ(ge->RewardText->text, "1501");
  qm->ApplyExtra();
  EXPECT_EQ(coins(), 2001);
  qm->ApplyExtraReward();
  EXPECT_EQ(coins(), 2501);
  ge->MoveOn();
  // Just past the 5 s between MoveOn and the next offer. finish() needs that offer, since it reads
  // the new mission's Targets.
  runSeconds(5.1);
  finish();
  EXPECT_EQ(qm->extraReward, 100);
}

TEST_F(RunnerTest, ASingleWaypointMissionFinishesOnTheFirstArrivalAfterTheStart) {
  mission(100, {{}});
  begin();
  arrive();
  EXPECT_TRUE(qm->OnQuest);
  arrive();
  EXPECT_FALSE(qm->OnQuest);
  EXPECT_TRUE(ge->WinLayer->activeSelf());
  EXPECT_EQ(coins(), 100);
  qm->Arrived();  // entries after the finish are ignored until the next offer
  EXPECT_EQ(coins(), 100);
}

TEST_F(RunnerTest, AfterTheLastMissionTheKeyEqualsTheListLengthAndNoNewObjShows) {
  mission(100, {{}});
  mission(100, {{}});
  // Begins at the last mission, index 1, so finishing it saves 2, the length of the list.
  begin(1);
  finish();
  EXPECT_EQ(keys::selectedMission(0, 0).get(prefs()), 2);
  runSeconds(10);  // time stands still on the results screen
  EXPECT_FALSE(ge->NoNewObj->activeSelf());
  ge->MoveOn();
  // 4.9 s and then 0.2 s bracket the 5 s delay, which counts only from MoveOn: the 10 s before it
  // did not bring the message.
  runSeconds(4.9);
  EXPECT_FALSE(ge->NoNewObj->activeSelf());
  runSeconds(0.2);
  EXPECT_TRUE(ge->NoNewObj->activeSelf());
  EXPECT_TRUE(scene().find("GameEngine"));  // the level, and the way back to the garage, stay
}

TEST_F(RunnerTest, BrokenReferencesFailTheirOperationWithALogLineAndTheLevelPlaysOn) {
  mission(100, {{}});
  QuestManger::Quests& haul = mission(200, {{true, true, false, false, false, 5}, {}});
  // Destroyed before the offer, so the failure happens inside the runner's delayed call. It is
  // logged there and leaves the mission unstarted.
  scene().destroy(qm->QuestList[0].Nodes->sceneObject());
  begin();
  EXPECT_TRUE(
      logHas("NullReferenceException in Runner (QuestManger delayed call): field QuestList.0.Nodes is not set "
             "or its object was destroyed"));
  EXPECT_FALSE(qm->OnQuest);

  // The next mission still plays; a cargo piece its pool lacks is named, and the load goes on.
  keys::selectedMission(0, 0).set(prefs(), 1);
  // The first frame has passed, so the saved key would not be read again; the index is set by hand
  // as well.
  qm->CurrentQuest = 1;
  qm->PrepareQuest();
  arrive();
  arrive();
  EXPECT_TRUE(logHas("W0 (QuestNeedle): CargoNo 5 names no cargo piece of Truck (its cargoPool Truck/Cargo holds 2)"));
  EXPECT_EQ(qm->CurrentTransform, 1);
  EXPECT_EQ(qm->_Ids->ObjectPosition.get(), haul.Nodes->child(1));
  arrive();
  EXPECT_EQ(coins(), 200);
  EXPECT_TRUE(ge->WinLayer->activeSelf());
}

TEST_F(RunnerTest, AResultsScreenWithoutItsLayerKeepsTheCompletionAndTheClockRunning) {
  mission(100, {{}});
  mission(100, {{}});
  scene().destroy(*ge->WinLayer);
  begin();
  // Pass 0 enters the start and pass 1 the only waypoint, as the trigger has moved in between.
  // Parking at z = -100 ends the overlap, so the next visit is a new entry, and 0.6 s gives the
  // runner time to place its next target.
  for (int i = 0; i < 2; ++i) {  // the start, then the finish, through the trigger volume
    car->transform().setPosition(qm->questTrigger->position());
    runSeconds(0.2);
    car->transform().setPosition({0, 0, -100});
    runSeconds(0.6);
  }
  EXPECT_TRUE(logHas("GameEngine (GameEngine): field WinLayer is not set or its object was destroyed"));
  EXPECT_EQ(engine->time().timeScale(), 1);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(prefs().getInt("M0C0L0"), 1);
  // No MoveOn is called: with the clock still running, the next offer comes by itself.
  runSeconds(5);
  EXPECT_EQ(qm->questTrigger->position(), qm->QuestList[1].StartingPoint->position());
}

TEST_F(RunnerTest, TheWeatherFollowsTheMission) {
  auto& weather = object("Weather").addComponent<WeatherEngine>();
  QuestManger::Quests& storm = mission(10, {{}});
  storm.StartWithSnow = true;
  storm._StormType = StormType::Storm;
  mission(10, {{}});
  begin();
  arrive();
  EXPECT_TRUE(weather._snowing);
  EXPECT_TRUE(weather._heavy);
  EXPECT_TRUE(weather.enabled());
  arrive();
  ge->MoveOn();
  runSeconds(5.1);
  arrive();  // a mission without snow clears the snow
  EXPECT_FALSE(weather._snowing);
  // Snow stops at once but the component stays enabled for a while, then switches itself off
  // within the next 3 s.
  EXPECT_TRUE(weather.enabled());
  runSeconds(3);
  EXPECT_FALSE(weather.enabled());
  ge->MoveOn();
}

TEST_F(RunnerTest, SortTheListNamesTheMissionsByVehicleAndLicence) {
  mission(1, {{}}, Licences::H);
  mission(1, {{}}, Licences::C);
  qm->SortTheList();
  // The number in the name is the index plus one, so index 1 becomes "Mission 2". The names given
  // by mission() are overwritten.
  EXPECT_EQ(qm->QuestList[1].QuestName, "Tow Truck Mission 2");
  EXPECT_EQ(qm->QuestList[0].Description, "Licence Type : H");
}

TEST_F(RunnerTest, TheGaragesCopiesOfTheListsStayIdle) {
  mission(1, {{}});
  // Without the GameEngine object the runner must stay idle through the whole 2.1 s of begin().
  // The empty Targets list shows that it did not even gather the waypoints.
  scene().destroy(ge->sceneObject());
  runFrames(1);
  begin();
  EXPECT_FALSE(logHas("QuestCheck"));
  EXPECT_EQ(qm->QuestList[0].Targets.size(), 0u);
}

}  // namespace
}  // namespace snow::test

namespace snow::test {
namespace {

// The whole road through the physics: the vehicle drives into the real trigger volume at the
// start, is moved onto each waypoint in turn, is paid, continues, and is offered the next mission.
TEST_F(RunnerTest, AMissionPlaysThroughTheTriggerVolumeFromOfferToTheNextOffer) {
  Point load{true, true, false, false, false, 0};
  Point unload{true, false, true, false, false, 0};
  mission(1000, {load, unload, {}}, Licences::H, 2);
  mission(300, {{}});
  prefs().setInt("H", 1);
  begin();
  // At 5 m/s the 10 m take 2 s, so 2.5 s leaves a margin for the trigger to report the entry.
  body->setVelocity({0, 0, 5});  // the start is 10 m ahead
  runSeconds(2.5);
  ASSERT_TRUE(qm->OnQuest);
  body->setVelocity({0, 0, 0});
  for (int i = 0; i < 3; ++i) {
    // The wait comes first so that the trigger already stands on the next target when its position
    // is read. The following 0.2 s lets the physics notice the overlap before the vehicle is taken
    // away.
    runSeconds(0.6);
    car->transform().setPosition(qm->questTrigger->position());
    runSeconds(0.2);
    car->transform().setPosition({0, 0, -100});
  }
  EXPECT_FALSE(qm->OnQuest);
  EXPECT_EQ(keys::Coins.get(prefs()), 1000);
  EXPECT_EQ(prefs().getInt("M0C0L0"), 1);
  EXPECT_FLOAT_EQ(body->mass, 8000);
  EXPECT_FALSE(car->carrying);
  EXPECT_TRUE(ge->WinLayer->activeSelf());
  // These 6 s do not count towards the next offer. After MoveOn the trigger still stands on the
  // last waypoint at 4.9 s and moves to the next start by 5.1 s.
  runSeconds(6);
  EXPECT_EQ(ge->Stats[2]->transform().parent()->sceneObject().activeSelf(), true);
  ge->MoveOn();
  runSeconds(4.9);
  EXPECT_EQ(qm->questTrigger->position(), qm->QuestList[0].Targets[2]->position());
  runSeconds(0.2);
  EXPECT_EQ(qm->questTrigger->position(), qm->QuestList[1].StartingPoint->position());
  EXPECT_EQ(qm->_Ids->QuestText->text, "New Mission Available");
}

}  // namespace
}  // namespace snow::test
