/*
 * Builds a complete garage in memory, so tests can call the engine's methods directly and read the
 * results from labels, panels, colours and saved keys. A test calls build() once before anything
 * else; it creates the canvas, wires each reference while the garage object is inactive, then
 * switches it on and runs one frame. Prices and names are computed from indexes, which lets a test
 * work out the expected text. The small helpers at the end read and change the saved preferences
 * and find the mission buttons, so both sides share the engine's own store.
 */
#pragma once
// A small garage built in code: a catalogue of vehicles, the licences B, H, E, C, maps with
// mission runners, every label and panel the garage drives, and a mission button template.
#include <string>
#include <vector>

#include "app/game.h"
#include "core/prefs_store.h"
#include "garage/FuelTimer.h"
#include "garage/GarageEngine.h"
#include "garage/MenuElementMover.h"
#include "garage/MenuStrecher.h"
#include "garage/MissionObject.h"
#include "garage/WindowToggler.h"
#include "platform/ui/graphics.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {

/// Colours that tell the states apart at a glance in test failures.
inline const Color kLocked{0.1f, 0, 0, 1}, kOwned{0, 0.1f, 0, 1}, kSelected{0, 0, 0.1f, 1};
// These match the order of MissionColors in build(): not licensed, new, done, new and selected.
inline const Color kNotLicensed{0.2f, 0, 0, 1}, kNew{0, 0.2f, 0, 1}, kDone{0, 0, 0.2f, 1},
    kNewSelected{0.2f, 0.2f, 0, 1};

class GarageFixture : public EngineFixture {
 protected:
  // Without this the scene could not rely on the game's own component types being registered.
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  Text& label(const std::string& name) { return scene().createObject(name, ui, true).addComponent<Text>(); }
  // Goes under the canvas unless a parent is given, as for the icon inside the mission button.
  Image& image(const std::string& name, SceneObject* parent = nullptr) {
    return scene().createObject(name, parent ? parent : ui, true).addComponent<Image>();
  }
  // Starts hidden, so a test that finds it active knows that the garage opened it.
  SceneObject& panel(const std::string& name) {
    SceneObject& o = scene().createObject(name, ui, true);
    o.setActive(false);
    return o;
  }
  MenuElementMover& mover(const std::string& name) {
    SceneObject& o = scene().createObject(name, ui, true);
    auto& m = o.addComponent<MenuElementMover>();
    m.Rect = o.rectTransform();
    m.ClosePos = {0, -300};
    // At rest until Move() switches it on, which lets tests read enabled() as a sign that a
    // movement was started.
    m.setEnabled(false);
    return m;
  }
  WindowToggler& window(const std::string& name) {
    SceneObject& o = scene().createObject(name, ui, true);
    auto& w = o.addComponent<WindowToggler>();
    w.MyTransform = &o.transform();
    // Both marks are the window's own transform, so it stays in place and just its scale changes
    // as it opens and closes.
    w.OpenPos = w.ClosePos = &o.transform();
    // A full opening takes 1 / 10 of a second, short enough not to blur the half-second delay that
    // the mission test measures.
    w.Speed = 10;
    w.setEnabled(false);
    return w;
  }

  /// `missions[m][v]`: the licence classes of vehicle v's missions on map m, one per mission.
  void build(int vehicles, const std::vector<std::vector<std::vector<Licences>>>& missions) {
    // The canvas has to come first, because the label, image, panel, mover and window helpers
    // place their objects under ui.
    ui = &scene().createObject("Canvas", nullptr, true);
    ui->addComponent<Canvas>();
    SceneObject& holder = scene().createObject("Garage");
    // Kept inactive while the references are filled in, so the engine does not start work with
    // half of them still null. It is switched on at the very end.
    holder.setActive(false);
    g = &holder.addComponent<GarageEngine>();
    for (const char* n : {"A", "B", "C"}) g->MainMenu.push_back(&mover(std::string("Main") + n));
    g->Header = &mover("Header");
    g->Bottom = &mover("Bottom");
    g->BottomContent = &mover("BottomContent");
    g->Licences = &mover("Licences");
    // Walks over the addresses of the two pointers, so that each one receives a strip of its own.
    for (auto* s : {&g->OpenStracher, &g->CloseStracher}) {
      SceneObject& o = scene().createObject("Strip", ui, true);
      auto& st = o.addComponent<MenuStrecher>();
      st.Rect = o.rectTransform();
      st.setEnabled(false);
      *s = &st;
    }
    g->MapWindow = &window("MapWindow");
    g->MissionWindow = &window("MissionWindow");
    g->ChangeButtons = &panel("ChangeButtons");
    g->Options = &panel("Options");
    for (int v = 0; v < vehicles; ++v) {
      CarsInMenu c;
      c.Name = "Truck" + std::to_string(v);
      c.engineInfo = "about truck " + std::to_string(v);
      c._key = "TRK" + std::to_string(v);
      // Vehicle 0 costs nothing, vehicle 1 costs 500 and vehicle 2 costs 1000.
      c.price = 500 * v;
      c.Truck = &scene().createObject("Model" + std::to_string(v));
      g->Vehicles.push_back(c);
      Image& tab = image("Tab" + std::to_string(v));
      scene().createObject("Label", &tab.sceneObject(), true);
      // The lock must be the second child: lockIcon() finds it by position, not by name.
      scene().createObject("Lock", &tab.sceneObject(), true);
      g->HeaderList.push_back(&tab);
    }
    int i = 0;
    // The tests rely on this order when they use an index for a licence, as with 1 for H.
    for (Licences l : {Licences::B, Licences::H, Licences::E, Licences::C}) {
      // Prices rise by 300 with the position: 300, 600, 900 and 1200.
      g->LicenceLister.push_back(
          {"Licence " + licenceName(l), &image("LicenceTile" + std::to_string(i)), l, 300 * (i + 1)});
      ++i;
    }
    for (std::size_t m = 0; m < missions.size(); ++m) {
      std::string n = std::to_string(m);
      MapList map;
      map.Title = &label("Title" + n);
      map.Title->text = "MAP" + n;
      map.Info = &label("Info" + n);
      map.ShortInfo = &label("Short" + n);
      map.BubleText = &label("BubleText" + n);
      map.Buble = &panel("Buble" + n);
      map.Locked = &panel("Locked" + n);
      map.PriceText = &label("PriceText" + n);
      // The first map is free and the second costs 1000.
      map.Price = 1000 * static_cast<int>(m);
      map.BGImage = &image("MapTile" + n);
      g->MapLister.push_back(map);
      GarageEngine::Quests runners;
      for (std::size_t v = 0; v < missions[m].size(); ++v) {
        // The runners are children of the inactive garage object, so they too wait until it is
        // switched on.
        auto& qm = scene().createObject("Runner" + n + "_" + std::to_string(v), &holder).addComponent<QuestManger>();
        int j = 0;
        // One quest per licence in the list: build(1, {{{L::H, L::B}}}) gives one map and one
        // vehicle with two missions, M0V0Q0 for H and M0V0Q1 for B.
        for (Licences l : missions[m][v]) {
          QuestManger::Quests q;
          q.QuestName = "M" + n + "V" + std::to_string(v) + "Q" + std::to_string(j);
          q.LicenceType = l;
          // The counter moves on here, after the name has used it, so the name and the price
          // belong to the same index: Q0 costs 100 and Q1 costs 110.
          q.Price = 100 + 10 * j++;
          qm.QuestList.push_back(q);
        }
        runners.Car.push_back(&qm);
      }
      g->Maps.push_back(runners);
    }
    g->headercolors = {kLocked, kOwned, kSelected};
    g->licenceColors = {kLocked, kOwned};
    g->MapColors = {kLocked, kOwned, kSelected};
    g->MissionColors = {kNotLicensed, kNew, kDone, kNewSelected};
    // One sprite object per state, in the order locked, new, done, selected. Tests compare
    // addresses, so sharing a sprite between states would make them look alike.
    g->Icons = {&iconLocked, &iconNew, &iconDone, &iconSelected};
    g->MapAvatars = {&avatar, &avatar, &avatar, &avatar};
    // The template sits under the canvas and not under ListContent, so buttons() does not count it
    // as a listed mission.
    SceneObject& tmpl = scene().createObject("MissionObj", ui, true);
    auto& mo = tmpl.addComponent<MissionObject>();
    mo.BG = &tmpl.addComponent<Image>();
    mo.Icon = &image("Icon", &tmpl);
    mo.MissionName = &scene().createObject("Name", &tmpl, true).addComponent<Text>();
    mo.Price = &scene().createObject("Price", &tmpl, true).addComponent<Text>();
    tmpl.setActive(false);
    g->MissionObj = &tmpl;
    g->ListContent = &scene().createObject("ListContent", ui, true).transform();
    g->NoMissionText = &panel("NoMissionText");
    // The message is written to a Text in a child, which the tests find with
    // getComponentInChildren.
    scene().createObject("Line", &*g->NoMissionText, true).addComponent<Text>();
    g->MissionNameOnMenu = &label("MissionName");
    g->MissionInfo1OnMenu = &label("Info1");
    g->MissionInfo2OnMenu = &label("Info2");
    g->MissionIconOnMemu = &image("MissionIcon");
    g->MapAvatarOnMenu = &image("MapAvatar");
    g->MapNameOnMenu = &label("MapName");
    g->LicenceReqText = &label("LicenceReqText");
    g->UnlockLicenceError = &panel("UnlockLicenceError");
    g->CarName = &label("CarName");
    g->CarInfo = &label("CarInfo");
    g->_fuelName = &label("FuelName");
    g->LockedSet = &panel("LockedSet");
    g->CarPrice = &label("CarPrice");
    g->LicenceReqWarning = &panel("LicenceReqWarning");
    g->LicenceText = &label("LicenceText");
    g->DriverBalance = &label("Balance");
    g->DriverBalance2 = &label("Balance2");
    g->UnlockDialog = &panel("UnlockDialog");
    g->UnlockText = &label("UnlockText");
    g->UnlockPrice = &label("UnlockPrice");
    g->InsufficentFunds = &panel("InsufficentFunds");
    g->_WheelNames = {"Road", "Mud", "Snow"};
    g->_RimNames = {"Steel", "Alloy"};
    g->WheelName = &label("WheelName");
    g->RimName = &label("RimName");
    SceneObject& fuel = scene().createObject("Fuel");
    // Switched off while the component is added and on again before the garage, which uses the
    // timer when it selects a vehicle.
    fuel.setActive(false);
    g->_ft = &fuel.addComponent<FuelTimer>();
    fuel.setActive(true);
    holder.setActive(true);
    // One frame lets the garage do its first-visit work, so a test finds the starting items
    // already granted.
    runFrames(1);
  }

  PrefsStore& prefs() { return engine->prefs(); }
  void coins(int n) { keys::Coins.set(prefs(), n); }
  void own(const std::string& key) { keys::owned(key).set(prefs(), 1); }
  bool has(const std::string& key) { return prefs().hasKey(key); }
  /// The mission buttons now listed (copies not yet destroyed).
  std::vector<MissionObject*> buttons() {
    // The result keeps the order of the children, so an index in it is also the mission's index in
    // the list. Children without a MissionObject are left out.
    std::vector<MissionObject*> out;
    for (Transform* t : g->ListContent->children())
      if (!t->sceneObject().isDestroyed())
        if (auto* mo = t->sceneObject().getComponent<MissionObject>()) out.push_back(mo);
    return out;
  }
  SceneObject& lockIcon(int tab) {
    return g->HeaderList[static_cast<std::size_t>(tab)]->transform().child(1)->sceneObject();
  }

  // Both pointers are null until build() has run, so the helpers that use them must not be called
  // before that.
  SceneObject* ui = nullptr;
  GarageEngine* g = nullptr;
  Sprite iconLocked{"locked"}, iconNew{"new"}, iconDone{"done"}, iconSelected{"selected"}, avatar{"avatar"};
};

}  // namespace snow::test
