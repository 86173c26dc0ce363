// The garage: catalogue and unlocking, the map table and mission list, launch, sections, wheels.
#include "tests/garage/garage_fixture.h"

#include "platform/ui/button.h"

namespace snow::test {
namespace {

using L = Licences;
// Four missions that all need licence B, the one a fresh install holds. In the lists passed to
// build, the outer level is the map, the next the vehicle and the innermost that vehicle's
// missions.
const std::vector<L> kFourB = {L::B, L::B, L::B, L::B};

// The tests call the methods of the garage engine `g` as its buttons would, then compare the
// interface objects with the saved keys. Changes made to Vehicles or to the keys after build show
// up only once a call such as ChangeCar or UpdatePlayerStatus reads them again.
class GarageTest : public GarageFixture {};

TEST_F(GarageTest, AFreshInstallOwnsTheFirstVehicleMapAndLicenceOnTheFirstVisit) {
  build(3, {{kFourB, kFourB, kFourB}, {kFourB, kFourB, kFourB}});
  EXPECT_TRUE(has("TRK0"));
  EXPECT_TRUE(has("MAP0"));
  EXPECT_TRUE(has("B"));
  EXPECT_FALSE(has("TRK1"));
  // Building the garage selects no map or mission; the tests that need one call PickStartCar or
  // SelectMap.
  EXPECT_EQ(g->MapID, GarageEngine::kNone);
  EXPECT_EQ(g->SelectedMissionID, GarageEngine::kNone);
  EXPECT_EQ(g->DriverBalance->text, "0 COINS");
  EXPECT_EQ(g->DriverBalance2->text, "0 COINS");
  EXPECT_EQ(g->HeaderList[0]->color, kSelected);
  EXPECT_FALSE(lockIcon(0).activeSelf());
  EXPECT_EQ(g->HeaderList[1]->color, kLocked);
  EXPECT_TRUE(lockIcon(1).activeSelf());
  EXPECT_EQ(g->MapLister[0].BGImage->color, kOwned);
  EXPECT_TRUE(g->MapLister[0].HasMap);
  EXPECT_FALSE(g->MapLister[0].Locked->activeSelf());
  EXPECT_TRUE(g->MapLister[1].Locked->activeSelf());
  EXPECT_EQ(g->MapLister[1].PriceText->text, "1000");
  EXPECT_EQ(g->LicenceLister[0].BG->color, kOwned);
  EXPECT_EQ(g->LicenceLister[1].BG->color, kLocked);
  // The wheel styles stored (none yet) are shown.
  EXPECT_EQ(g->WheelName->text, "Road");
  EXPECT_EQ(g->RimName->text, "Steel");
}

TEST_F(GarageTest, SteppingWrapsBothWays) {
  build(5, {{kFourB, kFourB, kFourB, kFourB, kFourB}});
  g->ChangeCar(4);
  // From the last of five vehicles a step of 1 goes to 0, and from 0 a step of -1 goes back to 4.
  g->ChangeStep(1);
  EXPECT_EQ(g->CARID, 0);
  g->ChangeStep(-1);
  EXPECT_EQ(g->CARID, 4);
  EXPECT_EQ(g->CarName->text, "Truck4");
  EXPECT_EQ(g->_fuelName->text, "Truck4");
  EXPECT_EQ(g->CarInfo->text, "about truck 4");
  EXPECT_TRUE(g->Vehicles[4].Truck->activeSelf());
  EXPECT_FALSE(g->Vehicles[0].Truck->activeSelf());
  EXPECT_EQ(g->HeaderList[4]->color, kSelected);
  EXPECT_FALSE(lockIcon(4).activeSelf());  // the selected tab never shows its lock
  EXPECT_EQ(g->_ft->currentTruck, 4);
}

// The clock and the vehicle shown read the start vehicle alike.
TEST_F(GarageTest, AStartVehicleTheCatalogueDoesNotHoldIsVehicleZeroForTheFuelClockToo) {
  // Vehicle 9 is outside a catalogue of three. The fuel is saved under vehicle 0, so reading 40
  // later proves that the clock uses the replacement's tank and not vehicle 9's.
  keys::StartVehicle.set(prefs(), 9);
  keys::fuel(0).set(prefs(), 40);
  build(3, {{kFourB, kFourB, kFourB}});
  EXPECT_EQ(g->_ft->currentTruck, 0);
  g->PickStartCar();
  EXPECT_EQ(g->CARID, 0);
  EXPECT_EQ(g->_ft->currentTruck, 0);
  // The tolerance leaves room for what the clock refills while frames run.
  EXPECT_NEAR(g->_ft->CurrentFuel, 40, 0.1);
  // The clock has already settled on vehicle 0 before PickStartCar does the same, yet the message
  // stands in the log only once.
  EXPECT_EQ(engine->log().count("\"CRVHC\" is 9, but there are only 3 vehicles; showing vehicle 0"), 1u);
}

TEST_F(GarageTest, ALockedVehicleShowsItsPriceAndLicenceRequirement) {
  build(3, {{kFourB, kFourB, kFourB}});
  // The requirement is set after build, so it has to be in place before ChangeCar(2), which fills
  // in the price and licence texts.
  g->Vehicles[2].LicenceReq = true;
  g->Vehicles[2].Licence = L::H;
  g->ChangeCar(2);
  EXPECT_FALSE(g->cango);
  EXPECT_TRUE(g->LockedSet->activeSelf());
  EXPECT_EQ(g->CarPrice->text, "1000 COINS");
  EXPECT_TRUE(g->LicenceReqWarning->activeSelf());
  EXPECT_EQ(g->LicenceText->text, "REQUIRES H LICENCE");
  g->ChangeCar(1);
  // Vehicle 1 is locked too but has no licence requirement, so the warning left by vehicle 2 must
  // be taken down again.
  EXPECT_FALSE(g->LicenceReqWarning->activeSelf());
  g->ChangeCar(0);
  EXPECT_TRUE(g->cango);
  EXPECT_FALSE(g->LockedSet->activeSelf());
}

TEST_F(GarageTest, AnUnlockNeedsTheWholePriceAndAnExactBalanceIsEnough) {
  build(2, {{kFourB, kFourB}});
  g->ChangeCar(1);  // price 500
  // One coin short of the price of 500. The refused purchase must leave both the balance and the
  // ownership key untouched.
  coins(499);
  g->OpenCarDialog();
  EXPECT_TRUE(g->UnlockDialog->activeSelf());
  EXPECT_EQ(g->UnlockText->text, "Are you sure to unlock Truck1 for 500 COINS?");
  EXPECT_EQ(g->UnlockPrice->text, "500 COINS?");
  EXPECT_TRUE(g->UnlockModeCar);
  g->UnlockItem();
  EXPECT_TRUE(g->InsufficentFunds->activeSelf());
  EXPECT_FALSE(has("TRK1"));
  EXPECT_EQ(keys::Coins.get(prefs()), 499);

  // Hidden by hand, so that the check after the second attempt can tell a new refusal from the
  // notice of the first.
  g->InsufficentFunds->setActive(false);
  coins(500);
  // The dialog is not opened again: the pending item outlives a refusal, so UnlockItem buys the
  // same vehicle. 500 - 500 leaves 0, which shows that the comparison accepts an exact balance.
  g->UnlockItem();
  EXPECT_FALSE(g->InsufficentFunds->activeSelf());
  EXPECT_TRUE(has("TRK1"));
  EXPECT_EQ(keys::Coins.get(prefs()), 0);
  EXPECT_EQ(g->DriverBalance->text, "0 COINS");
  EXPECT_TRUE(g->cango);  // reselected, now owned
  EXPECT_FALSE(g->LockedSet->activeSelf());
  EXPECT_TRUE(g->UnlockDialog->activeSelf());  // the dialog's own controls close it
}

TEST_F(GarageTest, ABalanceSavedAsTheWrongKindReadsAsNoCoins) {
  build(2, {{kFourB, kFourB}});
  // The balance key now holds a string where a number is expected. It counts as 0 for the display
  // and for buying, and the refused purchase must not overwrite it.
  prefs().setString("DRVBL", "lots");
  g->UpdatePlayerStatus();
  EXPECT_EQ(g->DriverBalance->text, "0 COINS");
  g->ChangeCar(1);
  g->OpenCarDialog();
  g->UnlockItem();
  EXPECT_TRUE(g->InsufficentFunds->activeSelf());
  EXPECT_EQ(prefs().getString("DRVBL"), "lots");  // left alone
  EXPECT_FALSE(has("TRK1"));
}

TEST_F(GarageTest, ALicenceUnlockRefreshesTilesAndMissions) {
  build(1, {{{L::H, L::B}}});
  // A licence already held opens no dialog; the call leaves only its log line.
  g->UnlockLicenceWithButton(0);  // held
  EXPECT_TRUE(logHas("ce"));
  EXPECT_FALSE(g->UnlockDialog->activeSelf());
  coins(1000);
  g->UnlockLicenceWithButton(1);
  // The number is the licence's place in LicenceLister, where 1 is H. UnlockItem later buys
  // whatever the mode flags name, so choosing a licence must leave the vehicle flag off.
  EXPECT_EQ(g->_reqLicenceNo, 1);
  EXPECT_TRUE(g->UnlockModeLicence);
  EXPECT_FALSE(g->UnlockModeCar);
  EXPECT_EQ(g->UnlockText->text, "Are you sure to unlock Licence H for 600 COINS?");
  g->UnlockItem();
  EXPECT_TRUE(has("H"));
  // 1000 coins less the licence's 600.
  EXPECT_EQ(keys::Coins.get(prefs()), 400);
  EXPECT_EQ(g->LicenceLister[1].BG->color, kOwned);
}

TEST_F(GarageTest, ALockedMapOpensItsDialogOnlyFromTheOpenMapWindow) {
  build(1, {{kFourB}, {kFourB}});
  g->PickStartCar();
  // With the map window closed, choosing a locked map changes nothing: no dialog opens and map 0
  // stays selected.
  g->SelectMap(1);
  EXPECT_FALSE(g->UnlockDialog->activeSelf());
  EXPECT_EQ(g->MapID, 0);

  g->ToggleMaps();
  g->SelectMap(1);
  EXPECT_TRUE(g->UnlockDialog->activeSelf());
  EXPECT_TRUE(g->UnlockModeMap);
  // The map to be bought is kept apart from MapID, so a dialog that is only opened does not change
  // the selected map.
  EXPECT_EQ(g->buyMapid, 1);
  EXPECT_EQ(g->UnlockText->text, "Are you sure to unlock MAP1 level for 1000 COINS?");
  EXPECT_FALSE(g->MapWindow->isOpen());
  coins(1000);
  g->UnlockItem();
  EXPECT_TRUE(has("MAP1"));
  EXPECT_TRUE(g->MapLister[1].HasMap);
  // The tile gets the owned colour and not the selected one, because buying a map does not also
  // select it.
  EXPECT_EQ(g->MapLister[1].BGImage->color, kOwned);
}

TEST_F(GarageTest, TheFirstNewMissionOfTheFirstOwnedMapIsSelected) {
  build(1, {{kFourB}});
  g->PickStartCar();
  EXPECT_EQ(g->MapID, 0);
  EXPECT_EQ(g->SelectedMissionID, 0);
  EXPECT_EQ(keys::Map.get(prefs()), 0);
  // The key's presence is checked on its own, as a value of 0 alone could also be a default.
  EXPECT_TRUE(has("C0M0"));
  EXPECT_EQ(keys::selectedMission(0, 0).get(prefs()), 0);
  EXPECT_TRUE(g->mango);
  // The map table stopped counting at the first new mission it selected.
  EXPECT_TRUE(g->MapLister[0].Buble->activeSelf());
  EXPECT_EQ(g->MapLister[0].BubleText->text, "1");
  EXPECT_EQ(g->MapLister[0].ShortInfo->text, "<color='#ff0000'>1 new,</color> 4 total missions");
  EXPECT_EQ(g->MapLister[0].Info->text, "4 missions available for Truck0 in MAP0");
  EXPECT_EQ(g->MapLister[0].BGImage->color, kSelected);
  EXPECT_EQ(g->MapNameOnMenu->text, "MAP0");
  EXPECT_EQ(g->MissionNameOnMenu->text, "M0V0Q0");
  EXPECT_EQ(g->MissionInfo1OnMenu->text, "You are eliglable for this mission!");
  EXPECT_EQ(g->MissionInfo2OnMenu->text, "You are eliglable for for this mission!");
  auto list = buttons();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->BG->color, kNewSelected);
  EXPECT_EQ(list[0]->Icon->sprite.get(), &iconSelected);
  EXPECT_EQ(list[1]->BG->color, kNew);
  EXPECT_EQ(list[1]->MissionName->text, "M0V0Q1");
  EXPECT_EQ(list[1]->Price->text, "110");
  EXPECT_FALSE(g->NoMissionText->activeSelf());
  // Once the map is chosen, later rebuilds count every new mission.
  g->ChangeStep(0);
  EXPECT_EQ(g->MapLister[0].BubleText->text, "4");
}

TEST_F(GarageTest, WithEveryMissionDoneMissionZeroIsSelectedAndMayBeReplayed) {
  build(1, {{kFourB}});
  keys::owned("MAP0").set(prefs(), 1);
  for (int j = 0; j < 4; ++j) keys::missionCompleted(0, 0, j).set(prefs(), 1);
  g->ChangeStep(0);
  // Choosing a map by hand falls back to mission 0 when nothing on it is new. The search made by
  // PickStartCar does not, and leaves both ids at kNone, as the next test shows.
  g->SelectMap(0);
  EXPECT_EQ(g->SelectedMissionID, 0);
  EXPECT_TRUE(g->mango);
  auto list = buttons();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->BG->color, kDone);
  EXPECT_EQ(list[0]->Icon->color, Color(1, 1, 1, 1));
  EXPECT_FALSE(g->MapLister[0].Buble->activeSelf());
  EXPECT_EQ(g->MapLister[0].ShortInfo->text, "4 total missions without a new mission");
}

TEST_F(GarageTest, WithNoNewMissionAnywhereTheListSaysWhy) {
  build(1, {{kFourB}});
  for (int j = 0; j < 4; ++j) keys::missionCompleted(0, 0, j).set(prefs(), 1);
  g->PickStartCar();
  EXPECT_EQ(g->MapID, GarageEngine::kNone);
  EXPECT_FALSE(g->mango);
  EXPECT_TRUE(g->NoMissionText->activeSelf());
  EXPECT_EQ(g->NoMissionText->getComponentInChildren<Text>()->text, "No new missions for this vehicle: pick a map");
  EXPECT_TRUE(buttons().empty());
  // With no mission selected `mango` is false, so Play shows the licence error and writes no scene
  // to load.
  g->Play();
  EXPECT_TRUE(g->UnlockLicenceError->activeSelf());
  EXPECT_FALSE(has("Load"));
}

TEST_F(GarageTest, AnUnlicensedMissionIsRedAndRefusedByPlay) {
  build(1, {{{L::B, L::B, L::H, L::B}}});
  g->PickStartCar();
  auto list = buttons();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2]->BG->color, kNotLicensed);
  EXPECT_EQ(list[2]->Icon->color, Color(1, 0, 0, 1));
  EXPECT_EQ(list[2]->Icon->sprite.get(), &iconLocked);
  // Mission 2 is the only one that needs H. It can be selected and its details are shown, but
  // `mango` turns false and the saved selection stays at the 0 that PickStartCar stored.
  g->SelectMission(2);
  EXPECT_FALSE(g->mango);
  EXPECT_EQ(g->MissionInfo1OnMenu->text, "You need a H licence for this mission!");
  EXPECT_EQ(g->LicenceReqText->text, "This mission requires <b>H</b> licence. Would you like to get your Licence now?");
  EXPECT_EQ(g->_reqLicenceNo, 1);
  EXPECT_EQ(g->MissionIconOnMemu->sprite.get(), &iconLocked);
  EXPECT_EQ(keys::selectedMission(0, 0).get(prefs()), 0);  // not stored
  g->Play();
  EXPECT_TRUE(g->UnlockLicenceError->activeSelf());
  EXPECT_FALSE(has("Load"));
  EXPECT_FALSE(has("CarID"));
  // Play with a locked vehicle offers it instead.
  g->ChangeCar(0);
  // The saved ownership is still under TRK0, so under another key the vehicle counts as locked
  // once ChangeCar(0) looks it up again.
  g->Vehicles[0]._key = "SOMETHING-ELSE";
  g->ChangeCar(0);
  g->Play();
  EXPECT_TRUE(g->UnlockModeCar);
  EXPECT_TRUE(g->UnlockDialog->activeSelf());
}

TEST_F(GarageTest, TheSecondButtonSelectsMissionOneAndClosesTheWindowHalfASecondLater) {
  build(1, {{kFourB}});
  g->PickStartCar();
  g->ToggleMissions();
  runFrames(2);  // the buttons' first frame gives them their click
  auto list = buttons();
  ASSERT_EQ(list.size(), 4u);
  auto* button = list[1]->getComponent<Button>();
  ASSERT_NE(button, nullptr);
  button->onClick.invoke(engine->log());
  EXPECT_EQ(g->SelectedMissionID, 1);
  EXPECT_TRUE(logHas("test1"));
  EXPECT_EQ(keys::selectedMission(0, 0).get(prefs()), 1);
  // The two waits lie on either side of the half second: the window is still open at 0.45 s and
  // closed by 0.55 s.
  runSeconds(0.45);
  EXPECT_TRUE(g->MissionWindow->isOpen());
  runSeconds(0.1);
  EXPECT_FALSE(g->MissionWindow->isOpen());
  // Rebuilt buttons replace the old ones and nothing points at a destroyed one.
  EXPECT_EQ(buttons().size(), 4u);
  EXPECT_EQ(buttons()[1]->BG->color, kNewSelected);
}

TEST_F(GarageTest, RebuildsKeepTheButtonsTheyCanAndFollowTheListsLength) {
  build(1, {{kFourB}, {{L::B, L::B}}});
  own("MAP1");
  // The first rebuild has to remove this child, or the count of 4 below would be 5.
  scene().createObject("Leftover", &g->ListContent->sceneObject(), true);  // not a button: goes
  g->PickStartCar();
  runFrames(2);
  auto four = buttons();
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(g->ListContent->childCount(), 4);
  g->ChangeStep(0);  // every selection rebuilds; the same buttons stay
  // Compares pointers, so it shows that the same button objects were filled again and not that
  // equal ones were made.
  EXPECT_EQ(buttons(), four);

  g->SelectMap(1);
  auto two = buttons();
  ASSERT_EQ(two.size(), 2u);
  // Going from four missions to two keeps the first two buttons and drops the last two.
  EXPECT_EQ(two[1], four[1]);
  EXPECT_EQ(two[1]->MissionName->text, "M1V0Q1");
  EXPECT_EQ(g->ListContent->childCount(), 2);

  g->SelectMap(0);
  runFrames(2);
  auto again = buttons();
  // Two of these buttons were kept and two are new. The frames run before this give the new ones
  // their click.
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[3]->MissionName->text, "M0V0Q3");
  // A kept button and a new one each select their own place in the list.
  for (int j : {3, 1}) {
    // Each click rebuilds the list, but its length stays at four, so the pointers in `again`
    // remain valid for the next round; the colour is still read through a new call to buttons().
    again[static_cast<std::size_t>(j)]->getComponent<Button>()->onClick.invoke(engine->log());
    EXPECT_EQ(g->SelectedMissionID, j);
    EXPECT_EQ(buttons()[static_cast<std::size_t>(j)]->BG->color, kNewSelected);
  }
  runFrames(1);  // the dropped buttons are freed; nothing pointed at them
  EXPECT_EQ(buttons().size(), 4u);
}

TEST_F(GarageTest, PlayStoresTheVehicleAndTheMapSceneAndOpensLoading) {
  build(2, {{kFourB, kFourB}, {kFourB, kFourB}});
  own("TRK1");
  own("MAP1");
  g->ChangeCar(1);
  // An owned map chosen from the open window closes it and opens the mission window in its place.
  g->ToggleMaps();
  g->SelectMap(1);
  EXPECT_FALSE(g->MapWindow->isOpen());
  EXPECT_TRUE(g->MissionWindow->isOpen());
  g->Play();
  // The loading step gets the map's scene name through this key, while the vehicle and map are
  // stored as indices.
  EXPECT_EQ(keys::Load.get(prefs()), "Uphill_Optimization");
  EXPECT_EQ(keys::CarId.get(prefs()), 1);
  EXPECT_EQ(keys::Map.get(prefs()), 1);
}

// The completions a runner saves (its own key form, written out) are read back for the vehicle
// and the map they name, never for the pair the other way round; the selection is saved likewise.
TEST_F(GarageTest, CompletionsAreReadBackForTheirVehicleAndMap) {
  const std::vector<std::vector<Licences>> fourVehicles = {kFourB, kFourB, kFourB, kFourB};
  build(4, {fourVehicles, fourVehicles, fourVehicles, fourVehicles});
  // Everything is owned, so no lock can stop ChangeCar or SelectMap from reaching a pair.
  for (const char* key : {"TRK1", "TRK2", "TRK3", "MAP1", "MAP2", "MAP3"}) own(key);
  struct Case {
    int car, map;
    const char* doneKey;  // mission 1 of `car` on `map`, as the runner writes it
    const char* selectedKey;
  };
  // The vehicle and map differ in each case, so swapped indices would show. M2C1L1 is mission 1 of
  // vehicle 1 on map 2; a reader that swapped them would look for M1C2L1 and find nothing done.
  // The selection key has the vehicle first instead: C1M2.
  for (Case c : {Case{1, 2, "M2C1L1", "C1M2"}, Case{2, 3, "M3C2L1", "C2M3"}, Case{3, 1, "M1C3L1", "C3M1"}}) {
    SCOPED_TRACE(c.doneKey);
    prefs().setInt(c.doneKey, 1);
    g->ChangeCar(c.car);
    g->SelectMap(c.map);
    auto list = buttons();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1]->BG->color, kDone);
    EXPECT_EQ(list[0]->BG->color, kNewSelected);
    EXPECT_EQ(prefs().getInt(c.selectedKey), 0);
    g->SelectMission(2);
    EXPECT_EQ(prefs().getInt(c.selectedKey), 2);
    EXPECT_EQ(keys::Map.get(prefs()), c.map);
    // The same vehicle on the map its index names, and the vehicle the map's index names here: nothing done.
    for (auto [car, map] : {std::pair{c.car, c.car}, std::pair{c.map, c.map}, std::pair{c.map, c.car}}) {
      g->ChangeCar(car);
      g->SelectMap(map);
      // For vehicle 1 and map 2 the pairs visited are 1 and 1, 2 and 2, and vehicle 2 on map 1.
      // Completions of earlier cases stay saved, but none of the pairs visited in the three cases
      // is one of the completed pairs.
      for (MissionObject* b : buttons()) EXPECT_NE(b->BG->color, kDone) << "vehicle " << car << " map " << map;
    }
  }
}

TEST_F(GarageTest, SectionsMovePanelsAndOtherElementsDoNothing) {
  build(1, {{kFourB}});
  g->SectionPicker(2);
  EXPECT_FALSE(g->Header->closing);
  EXPECT_TRUE(g->Header->enabled());
  EXPECT_TRUE(g->MainMenu[0]->closing);
  EXPECT_TRUE(g->CloseStracher->closing);
  EXPECT_FALSE(g->OpenStracher->closing);
  EXPECT_TRUE(g->ChangeButtons->activeSelf());
  EXPECT_FALSE(g->Options->activeSelf());
  // Gives the panels time to come to rest. Header still not being enabled after SectionPicker(5)
  // then shows that this element starts no movement.
  runSeconds(1);
  g->SectionPicker(5);
  EXPECT_FALSE(g->Header->enabled());
  EXPECT_TRUE(g->ChangeButtons->activeSelf());
  g->SectionPicker(1);
  EXPECT_TRUE(g->Header->closing);
  EXPECT_TRUE(g->Options->activeSelf());
  EXPECT_FALSE(g->ChangeButtons->activeSelf());
  // Brings the main menu back and hides the options that section 1 had shown.
  g->SectionPicker(0);
  EXPECT_FALSE(g->MainMenu[2]->closing);
  EXPECT_FALSE(g->Options->activeSelf());
}

TEST_F(GarageTest, TyreAndRimStylesWrapAndAreStored) {
  build(1, {{kFourB}});
  // Stored after build, so the step has to start from the saved value: 2 + 1 wraps to 0 among
  // three styles, whereas a step from the 0 shown at build would give 1.
  keys::Wheel.set(prefs(), 2);
  g->ChangeWheel(1);
  EXPECT_EQ(keys::Wheel.get(prefs()), 0);
  EXPECT_EQ(g->WheelName->text, "Road");
  g->ChangeWheel(-1);
  EXPECT_EQ(keys::Wheel.get(prefs()), 2);
  EXPECT_EQ(g->WheelName->text, "Snow");
  // No rim has been stored yet, so the step starts from 0, Steel, and stores 1.
  g->ChangeRim(1);
  EXPECT_EQ(keys::Rim.get(prefs()), 1);
  EXPECT_EQ(g->RimName->text, "Alloy");
}

}  // namespace
}  // namespace snow::test
