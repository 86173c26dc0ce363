/*
 * Runs the garage menu: it steps through vehicles, lists maps and missions, sells vehicles, maps
 * and licences for coins, and opens the chosen map. CARID, MapID and SelectedMissionID hold the
 * selection, while saved keys hold ownership, coins and finished missions; the panels are redrawn
 * from both. A vehicle change runs from ChangeCar through InitMapTable to InitMissionList and
 * SelectMission, setting cango and mango on the way, the two gates Play tests. For a purchase, a
 * dialog method sets one UnlockMode flag and UnlockItem then charges for that item. The check
 * functions exist because vehicles, maps and missions are matched by index across lists and
 * scenes.
 */
#include "garage/GarageEngine.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "core/MenuEngine.h"
#include "core/prefs_store.h"
#include "core/scene_flow.h"
#include "garage/CarSpawner.h"
#include "garage/FuelTimer.h"
#include "garage/MenuElementMover.h"
#include "garage/MenuStrecher.h"
#include "garage/MissionObject.h"
#include "garage/WheelSelector.h"
#include "garage/WindowToggler.h"
#include "garage/garage_scenes.h"
#include "missions/mission_checks.h"
#include "platform/content/checked_scenes.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui/flash.h"
#include "platform/ui/ui_sounds.h"
#include "settings/Settings.h"

namespace snow {

namespace {

/// Entry i of a catalogue list; content that points past a list is an error naming both.
template <class T>
T& at(std::vector<T>& list, int i, const char* what) {
  // The size is cast to int so that a negative index compares as negative and is refused, rather
  // than turning into a huge unsigned value.
  if (i < 0 || i >= static_cast<int>(list.size()))
    throw std::out_of_range(std::string(what) + " has no entry " + std::to_string(i) + " (it holds " +
                            std::to_string(list.size()) + ")");
  return list[static_cast<std::size_t>(i)];
}
template <class T>
const T& at(const std::vector<T>& list, int i, const char* what) {
  // The cast only lets both overloads share one range check; the entry is handed back as const and
  // nothing is written through it.
  return at(const_cast<std::vector<T>&>(list), i, what);
}

std::string coins(int n) { return std::to_string(n) + " COINS"; }

// Expects a set reference: unlike the optional Truck in ChangeCar, it is not tested before use.
void show(const Ref<SceneObject>& o, bool on) { o->setActive(on); }

// A refusal is heard even when its notice is already showing and does not open again.
void soundRefusal(const Scene& scene) {
  if (UiSounds* s = scene.findFirst<UiSounds>()) s->Refuse();
}

// A purchase confirms itself: a sound, and a flash on what was bought (its "Flash" child).
void confirmPurchase(const Scene& scene, const SceneObject* item) {
  if (UiSounds* s = scene.findFirst<UiSounds>()) s->Confirm();
  // Both the item and its child are optional: without either, the purchase still sounds but
  // nothing flashes.
  Transform* t = item ? item->transform().find("Flash") : nullptr;
  if (Flash* f = t ? t->sceneObject().getComponent<Flash>() : nullptr) f->Play();
}

// Turns a reference to a component into the object that carries it, and an unset reference into
// null, which confirmPurchase accepts.
template <class T>
const SceneObject* objectOf(const Ref<T>& r) {
  const T* t = r.get();
  return t ? &t->sceneObject() : nullptr;
}

const Color kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};

}  // namespace

// The price may not be negative because UnlockItem subtracts it from the balance, so a negative
// one would pay coins out.
void CarsInMenu::describe(ClassBuilder<CarsInMenu>& b) {
  b.field("Name", &CarsInMenu::Name, rule::nonEmpty())
      .field("engineInfo", &CarsInMenu::engineInfo)
      .field("_key", &CarsInMenu::_key, rule::nonEmpty())
      .field("price", &CarsInMenu::price, rule::minimum(0))
      .field("LicenceReq", &CarsInMenu::LicenceReq)
      .field("Licence", &CarsInMenu::Licence)
      .field("Truck", &CarsInMenu::Truck);
}

// BG is required because InitLicenses colours it without testing the reference.
void LicenceList::describe(ClassBuilder<LicenceList>& b) {
  b.field("Name", &LicenceList::Name, rule::nonEmpty())
      .field("BG", &LicenceList::BG, rule::required())
      .field("Type", &LicenceList::Type)
      .field("Price", &LicenceList::Price, rule::minimum(0));
}

// The required references are the ones InitMaps and InitMapTable write to without a test. HasMap
// is overwritten by InitMaps from the saved keys, so an authored value does not last.
void MapList::describe(ClassBuilder<MapList>& b) {
  b.field("Title", &MapList::Title, rule::required())
      .field("Info", &MapList::Info, rule::required())
      .field("ShortInfo", &MapList::ShortInfo, rule::required())
      .field("BubleText", &MapList::BubleText, rule::required())
      .field("Buble", &MapList::Buble, rule::required())
      .field("Locked", &MapList::Locked, rule::required())
      .field("PriceText", &MapList::PriceText, rule::required())
      .field("Price", &MapList::Price, rule::minimum(0))
      .field("BGImage", &MapList::BGImage, rule::required())
      .field("HasMap", &MapList::HasMap);
}

// Vehicles and MapLister must not be empty because onFirstFrame grants entry 0 of each. The
// operations are registered by name, so a rename here has to be matched wherever that name is
// used.
void GarageEngine::describe(ClassBuilder<GarageEngine>& b) {
  b.field("MainMenu", &GarageEngine::MainMenu)
      .field("Header", &GarageEngine::Header)
      .field("Bottom", &GarageEngine::Bottom)
      .field("BottomContent", &GarageEngine::BottomContent)
      .field("Licences", &GarageEngine::Licences)
      .field("OpenStracher", &GarageEngine::OpenStracher)
      .field("CloseStracher", &GarageEngine::CloseStracher)
      .field("MapWindow", &GarageEngine::MapWindow)
      .field("MissionWindow", &GarageEngine::MissionWindow)
      .field("ChangeButtons", &GarageEngine::ChangeButtons)
      .field("Options", &GarageEngine::Options)
      .field("Vehicles", &GarageEngine::Vehicles, rule::nonEmpty())
      .field("LicenceLister", &GarageEngine::LicenceLister)
      .field("MapLister", &GarageEngine::MapLister, rule::nonEmpty())
      .field("Maps", &GarageEngine::Maps)
      .field("HeaderList", &GarageEngine::HeaderList)
      .field("headercolors", &GarageEngine::headercolors)
      .field("licenceColors", &GarageEngine::licenceColors)
      .field("MapColors", &GarageEngine::MapColors)
      .field("MissionColors", &GarageEngine::MissionColors)
      .field("Icons", &GarageEngine::Icons)
      .field("MapAvatars", &GarageEngine::MapAvatars)
      .field("MissionObj", &GarageEngine::MissionObj)
      .field("ListContent", &GarageEngine::ListContent)
      .field("NoMissionText", &GarageEngine::NoMissionText)
      .field("MissionNameOnMenu", &GarageEngine::MissionNameOnMenu)
      .field("MissionInfo1OnMenu", &GarageEngine::MissionInfo1OnMenu)
      .field("MissionInfo2OnMenu", &GarageEngine::MissionInfo2OnMenu)
      .field("MissionIconOnMemu", &GarageEngine::MissionIconOnMemu)
      .field("MapAvatarOnMenu", &GarageEngine::MapAvatarOnMenu)
      .field("MapNameOnMenu", &GarageEngine::MapNameOnMenu)
      .field("LicenceReqText", &GarageEngine::LicenceReqText)
      .field("UnlockLicenceError", &GarageEngine::UnlockLicenceError)
      .field("CarName", &GarageEngine::CarName)
      .field("CarInfo", &GarageEngine::CarInfo)
      .field("_fuelName", &GarageEngine::_fuelName)
      .field("LockedSet", &GarageEngine::LockedSet)
      .field("CarPrice", &GarageEngine::CarPrice)
      .field("LicenceReqWarning", &GarageEngine::LicenceReqWarning)
      .field("LicenceText", &GarageEngine::LicenceText)
      .field("DriverBalance", &GarageEngine::DriverBalance)
      .field("DriverBalance2", &GarageEngine::DriverBalance2)
      .field("UnlockDialog", &GarageEngine::UnlockDialog)
      .field("UnlockText", &GarageEngine::UnlockText)
      .field("UnlockPrice", &GarageEngine::UnlockPrice)
      .field("InsufficentFunds", &GarageEngine::InsufficentFunds)
      .field("_WheelNames", &GarageEngine::_WheelNames)
      .field("_RimNames", &GarageEngine::_RimNames)
      .field("WheelName", &GarageEngine::WheelName)
      .field("RimName", &GarageEngine::RimName)
      .field("_set", &GarageEngine::_set)
      .field("_ft", &GarageEngine::_ft)
      .field("CARID", &GarageEngine::CARID)
      .field("MapID", &GarageEngine::MapID)
      .field("SelectedMissionID", &GarageEngine::SelectedMissionID)
      .field("cango", &GarageEngine::cango)
      .field("mango", &GarageEngine::mango)
      .field("UnlockModeCar", &GarageEngine::UnlockModeCar)
      .field("UnlockModeLicence", &GarageEngine::UnlockModeLicence)
      .field("UnlockModeMap", &GarageEngine::UnlockModeMap)
      .field("_reqLicenceNo", &GarageEngine::_reqLicenceNo)
      .field("buyMapid", &GarageEngine::buyMapid)
      .operation("ChangeStep", &GarageEngine::ChangeStep)
      .operation("ChangeCar", &GarageEngine::ChangeCar)
      .operation("PickStartCar", &GarageEngine::PickStartCar)
      .operation("OpenCarDialog", &GarageEngine::OpenCarDialog)
      .operation("UnlockLicenceWithButton", &GarageEngine::UnlockLicenceWithButton)
      .operation("LicenceBuyDialog", &GarageEngine::LicenceBuyDialog)
      .operation("UnlockItem", &GarageEngine::UnlockItem)
      .operation("UpdatePlayerStatus", &GarageEngine::UpdatePlayerStatus)
      .operation("InitMaps", &GarageEngine::InitMaps)
      .operation("InitLicenses", &GarageEngine::InitLicenses)
      .operation("SelectMap", &GarageEngine::SelectMap)
      .operation("SelectMission", &GarageEngine::SelectMission)
      .operation("WaitClose", &GarageEngine::WaitClose)
      .operation("Play", &GarageEngine::Play)
      .operation("SectionPicker", &GarageEngine::SectionPicker)
      .operation("ToggleMaps", &GarageEngine::ToggleMaps)
      .operation("ToggleMissions", &GarageEngine::ToggleMissions)
      .operation("QuitGame", &GarageEngine::QuitGame)
      .operation("ChangeWheel", &GarageEngine::ChangeWheel)
      .operation("ChangeRim", &GarageEngine::ChangeRim)
      .check(checkSetUp);
}
// Collects problems rather than stopping at the first, so one run reports all it finds. It covers
// clashes between ownership keys, the order of the licence list and the lengths of lists that
// share an index, then hands over to the comparisons with the map scenes and the next-level menus.
void GarageEngine::checkSetUp(const GarageEngine& g, std::vector<FieldProblem>& problems) {
  // Builds the path of a field for a message: "Vehicles", 2 and "_key" give "Vehicles.2._key", and
  // an empty field name gives just "Vehicles.2".
  auto at = [](const char* list, std::size_t i, const char* field) {
    return std::string(list) + "." + std::to_string(i) + (field[0] ? std::string(".") + field : std::string());
  };
  // Ownership keys: one item each, and none a key the game saves for something else.
  std::map<std::string, std::string> seen;
  // Vehicles, maps and licences share one set of ownership keys, so a key used twice would sell
  // two items for the price of one. The first field to use a key stays in the map, and a later one
  // is reported against it. Empty keys are skipped.
  auto key = [&](const std::string& k, std::string field) {
    if (k.empty()) return;
    if (const PrefKeyInfo* row = findPrefKey(k))
      problems.push_back({field, "ownership key \"" + k + "\" is the saved key \"" + std::string(row->name) + "\" (" +
                                     std::string(row->meaning) + ")"});
    auto [it, fresh] = seen.emplace(k, field);
    if (!fresh) problems.push_back({field, "ownership key \"" + k + "\" is also " + it->second + "'s"});
  };
  for (std::size_t i = 0; i < g.Vehicles.size(); ++i) key(g.Vehicles[i]._key, at("Vehicles", i, "_key"));
  for (std::size_t i = 0; i < g.MapLister.size(); ++i)
    if (const Text* t = g.MapLister[i].Title.get()) key(t->text, at("MapLister", i, "Title"));
  // A licence class is an index into the licence list.
  for (std::size_t i = 0; i < g.LicenceLister.size(); ++i) {
    key(licenceName(g.LicenceLister[i].Type), at("LicenceLister", i, "Type"));
    // UnlockLicenceWithButton and SelectMission use the licence's number directly as an index into
    // this list, so an entry out of place would offer the wrong licence at the wrong price.
    if (static_cast<std::size_t>(g.LicenceLister[i].Type) != i)
      problems.push_back({at("LicenceLister", i, "Type"), "licence " + licenceName(g.LicenceLister[i].Type) +
                                                              " is listed at " + std::to_string(i) +
                                                              ": the list must hold B, H, E, C in that order"});
  }
  // Lists indexed by vehicle or map must cover every one of them.
  auto count = [&](const std::string& field, std::size_t have, std::size_t want, const char* what) {
    // Extra entries are reported as well as missing ones, since either means the lists no longer
    // describe the same items.
    if (have != want)
      problems.push_back(
          {field, "holds " + std::to_string(have) + " entries for " + std::to_string(want) + " " + what});
  };
  count("HeaderList", g.HeaderList.size(), g.Vehicles.size(), "vehicles");
  count("Maps", g.Maps.size(), g.MapLister.size(), "maps");
  // Each map holds one mission runner per vehicle, which missions() finds as Maps[map].Car[car].
  for (std::size_t m = 0; m < g.Maps.size(); ++m)
    count(at("Maps", m, "Car"), g.Maps[m].Car.size(), g.Vehicles.size(), "vehicles");
  // Play turns the map index into a scene, so a map beyond the scene list would have nothing to
  // open.
  if (g.MapLister.size() > kMapScenes.size())
    problems.push_back({"MapLister", "holds " + std::to_string(g.MapLister.size()) + " maps, but only " +
                                         std::to_string(kMapScenes.size()) + " map scenes exist"});
  // Colours and icons are looked up by state: each list must reach its highest state.
  auto least = [&](const char* field, std::size_t have, std::size_t want) {
    // Longer lists pass. The message names the highest index in use: for a wanted size of 4 that
    // is entry 3.
    if (have < want)
      problems.push_back({field, "holds " + std::to_string(have) + " entries; the garage uses entries up to " +
                                     std::to_string(want - 1)});
  };
  // InitHeader uses 0 for a locked vehicle, 1 for an owned one and 2 for the one shown.
  least("headercolors", g.headercolors.size(), 3);
  least("licenceColors", g.licenceColors.size(), 2);
  least("MapColors", g.MapColors.size(), 3);
  // styleMissionButton picks one number from 0 to 3 and uses it for both the colour and the icon.
  least("MissionColors", g.MissionColors.size(), 4);
  least("Icons", g.Icons.size(), 4);
  least("MapAvatars", g.MapAvatars.size(), g.MapLister.size());
  checkAgainstMaps(g, problems);
  checkNextLevels(g, problems);
}

// A MenuEngine in this scene carries its own list of maps, which has to agree with the catalogue
// in length, order, scene and title. The title matters because it is also the map's ownership key.
void GarageEngine::checkNextLevels(const GarageEngine& g, std::vector<FieldProblem>& problems) {
  for (const MenuEngine* menu : authoredComponents<MenuEngine>(g.scene())) {
    const std::string where = menu->sceneObject().path() + " (MenuEngine).Levels";
    if (menu->Levels.size() != g.MapLister.size())
      problems.push_back({"MapLister", where + " holds " + std::to_string(menu->Levels.size()) +
                                           " maps for the catalogue's " + std::to_string(g.MapLister.size())});
    // After a length mismatch the entries both lists have are still compared, so the report also
    // shows where they diverge.
    for (std::size_t i = 0; i < std::min(menu->Levels.size(), g.MapLister.size()); ++i) {
      const MenuEngine::Level& level = menu->Levels[i];
      const std::string field = "MapLister." + std::to_string(i);
      if (i < kMapScenes.size() && level.Scene != kMapScenes[i])
        problems.push_back({field, where + "." + std::to_string(i) + " is the scene \"" + level.Scene + "\", but map " +
                                       std::to_string(i) + " plays " + std::string(kMapScenes[i])});
      if (const Text* title = g.MapLister[i].Title.get(); title && level.Key != title->text)
        problems.push_back({field, where + "." + std::to_string(i) + " keys map " + std::to_string(i) + " as \"" +
                                       level.Key + "\", but its title is \"" + title->text + "\""});
    }
  }
}

// The garage saves a mission only as a number, so the list it shows must match the one in the map
// scene, or the player would start a different mission from the one picked. This compares the two
// for each map and vehicle.
void GarageEngine::checkAgainstMaps(const GarageEngine& g, std::vector<FieldProblem>& problems) {
  // Only while the content check offers the other scenes.
  CheckedScenes* others = g.engine().services().find<CheckedScenes>();
  if (!others) return;
  // Maps without a scene of their own are left out here, as checkSetUp has already reported them.
  for (std::size_t m = 0; m < g.Maps.size() && m < kMapScenes.size(); ++m) {
    const std::string field = "Maps[" + std::to_string(m) + "]";
    const Scene* level = others->scene(kMapScenes[m]);
    if (!level) {
      problems.push_back({field, "map " + std::to_string(m) + "'s scene " + std::string(kMapScenes[m]) +
                                     " is in no pack, so its lists cannot be compared"});
      continue;
    }
    // Only the first spawner of a scene is compared.
    auto spawners = authoredComponents<CarSpawner>(*level);
    const CarSpawner* spawner = spawners.empty() ? nullptr : spawners.front();
    const Transform* sets = spawner ? spawner->Maps.get() : nullptr;
    if (!sets) {
      problems.push_back({field, others->describe(kMapScenes[m]) + " has no CarSpawner with its mission sets"});
      continue;
    }
    // The garage's vehicle index is the spawner's child index: every vehicle must be there.
    if (spawner->transform().childCount() != static_cast<int>(g.Vehicles.size()))
      problems.push_back({field, others->describe(kMapScenes[m]) + "'s spawner " + spawner->sceneObject().path() +
                                     " holds " + std::to_string(spawner->transform().childCount()) +
                                     " vehicles for the catalogue's " + std::to_string(g.Vehicles.size())});
    for (std::size_t v = 0; v < g.Maps[m].Car.size(); ++v) {
      const QuestManger* mine = g.Maps[m].Car[v].get();
      // The index is tested against the number of mission sets first, because that number can
      // differ from the garage's; a set without a runner is treated like a missing one.
      const QuestManger* theirs = static_cast<int>(v) < sets->childCount()
                                      ? sets->child(static_cast<int>(v))->sceneObject().getComponent<QuestManger>()
                                      : nullptr;
      std::string at = field + ".Car[" + std::to_string(v) + "]";
      if (!mine) continue;  // an empty reference is the declaration's to report
      if (!theirs) {
        problems.push_back({at, others->describe(kMapScenes[m]) + " has no mission set " + std::to_string(v) +
                                    " under " + sets->sceneObject().path()});
        continue;
      }
      compareMissionLists(*mine, *theirs, others->describe(kMapScenes[m]), at, problems);
    }
  }
}

// Returns null for a map or vehicle out of range, which covers having no map selected, and for an
// unset runner. Callers treat null as an empty list, except SelectMission, which throws. The
// pointer leads into the runner's own list, so it must not outlive the runner.
const std::vector<QuestManger::Quests>* GarageEngine::missions(int map, int car) const {
  if (map < 0 || map >= static_cast<int>(Maps.size())) return nullptr;
  const auto& runners = Maps[static_cast<std::size_t>(map)].Car;
  if (car < 0 || car >= static_cast<int>(runners.size())) return nullptr;
  QuestManger* qm = runners[static_cast<std::size_t>(car)].get();
  return qm ? &qm->QuestList : nullptr;
}

// The map's visible title doubles as its saved key, so rewording a title makes players lose a map
// they bought. Ownership is the key's presence; its value is not read.
bool GarageEngine::ownsMap(int map) const {
  return keys::owned(at(MapLister, map, "MapLister").Title->text).exists(prefs());
}

bool GarageEngine::holds(snow::Licences l) const { return keys::owned(licenceName(l)).exists(prefs()); }

// The order has to follow the licence numbers, because callers index the result with a mission's
// LicenceType.
std::array<bool, 4> GarageEngine::heldLicences() const {
  return {holds(snow::Licences::B), holds(snow::Licences::H), holds(snow::Licences::E), holds(snow::Licences::C)};
}

// Completion is saved by position in the mission list, so inserting or reordering missions moves
// the finished marks onto other missions.
bool GarageEngine::isDone(int map, int car, int mission) const {
  return keys::missionCompleted(map, car, mission).exists(prefs());
}

// Grants the starting items, draws the parts that need no chosen vehicle and clears the map and
// mission selection. The vehicle and mission panels are filled by ChangeCar, which PickStartCar
// calls.
void GarageEngine::onFirstFrame() {
  const DeviceInfo& d = engine().device();
  log().info("processor " + std::to_string(d.cpuMhz) + " MHz, " + std::to_string(d.cpuCount) + " processors");
  PrefsStore& p = prefs();
  // The first map, the first vehicle and licence B are granted on every visit, before the Init
  // calls read ownership, so a new player has something to start with. Granting them again changes
  // nothing.
  keys::owned(at(MapLister, 0, "MapLister").Title->text).set(p, 1);
  keys::owned(at(Vehicles, 0, "Vehicles")._key).set(p, 1);
  keys::owned(licenceName(snow::Licences::B)).set(p, 1);
  InitHeader();
  InitMaps();
  InitLicenses();
  // With no map selected, the next InitMapTable is free to pick one that has a new mission.
  SelectedMissionID = MapID = kNone;
  UpdatePlayerStatus();
  CARID = 0;
  // A step of 0 keeps the saved style but shows its name, and brings a saved number outside the
  // list back into it.
  ChangeWheel(0);
  ChangeRim(0);
  if (_set) _set->SetVolume();
}

// Colours one tab per vehicle. Being the vehicle shown wins over ownership, so a locked vehicle on
// display has the selected colour and no lock on its tab.
void GarageEngine::InitHeader() {
  for (int i = 0; i < static_cast<int>(HeaderList.size()); ++i) {
    Image& tab = *HeaderList[static_cast<std::size_t>(i)];
    // The lock is the tab's second child; a tab with fewer children simply has none. It is hidden
    // first, so that only the locked case has to bring it back.
    SceneObject* lock = tab.transform().childCount() > 1 ? &tab.transform().child(1)->sceneObject() : nullptr;
    if (lock) lock->setActive(false);
    if (i == CARID) {
      tab.color = at(headercolors, 2, "headercolors");
    } else if (i < static_cast<int>(Vehicles.size()) &&
               keys::owned(Vehicles[static_cast<std::size_t>(i)]._key).exists(prefs())) {
      tab.color = at(headercolors, 1, "headercolors");
    } else {
      tab.color = at(headercolors, 0, "headercolors");
      if (lock) lock->setActive(true);
    }
  }
}

// Redraws each map's lock, price and colour from the saved keys. It relies on MapID being current,
// so a change of selection has to be made before the call.
void GarageEngine::InitMaps() {
  for (int i = 0; i < static_cast<int>(MapLister.size()); ++i) {
    MapList& m = MapLister[static_cast<std::size_t>(i)];
    if (keys::owned(m.Title->text).exists(prefs())) {
      m.BGImage->color = at(MapColors, i == MapID ? 2 : 1, "MapColors");
      m.HasMap = true;
      show(m.Locked, false);
    } else {
      m.BGImage->color = at(MapColors, 0, "MapColors");
      m.HasMap = false;
      show(m.Locked, true);
      m.PriceText->text = std::to_string(m.Price);
    }
  }
}

void GarageEngine::InitLicenses() {
  for (LicenceList& l : LicenceLister) l.BG->color = at(licenceColors, holds(l.Type) ? 1 : 0, "licenceColors");
}

// Nothing watches the balance, so this has to be called after each change to the coins; UnlockItem
// does so once it has charged.
void GarageEngine::UpdatePlayerStatus() {
  std::string balance = coins(keys::Coins.get(prefs()));
  DriverBalance->text = balance;
  DriverBalance2->text = balance;
}

// Steps past either end wrap to the other end, not by remainder. With 5 vehicles, 4 + 1 gives 0
// and 0 - 1 gives 4, but 3 + 3 also gives 0, not 1. A step of 0 reloads the vehicle shown.
void GarageEngine::ChangeStep(int x) {
  int last = static_cast<int>(Vehicles.size()) - 1;
  CARID += x;
  if (CARID > last) CARID = 0;
  if (CARID < 0) CARID = last;
  ChangeCar(CARID);
}

// Makes a vehicle the one shown and rebuilds what depends on it: its details, the header tabs, the
// maps and missions, and the fuel clock. CARID has to be set before those calls, since they read
// it.
void GarageEngine::ChangeCar(int CarNo) {
  // Looked up first, so a bad index throws before the selection or a panel has changed.
  const CarsInMenu& car = at(Vehicles, CarNo, "Vehicles");
  CARID = CarNo;
  for (int i = 0; i < static_cast<int>(Vehicles.size()); ++i)
    if (SceneObject* t = Vehicles[static_cast<std::size_t>(i)].Truck.get()) t->setActive(i == CarNo);
  CarName->text = car.Name;
  _fuelName->text = car.Name;
  CarInfo->text = car.engineInfo;
  if (keys::owned(car._key).exists(prefs())) {
    show(LockedSet, false);
    // Play checks this flag; while it is false, Play offers the vehicle for sale instead of
    // starting.
    cango = true;
  } else {
    show(LockedSet, true);
    CarPrice->text = coins(car.price);
    cango = false;
    if (car.LicenceReq) {
      show(LicenceReqWarning, true);
      LicenceText->text = "REQUIRES " + licenceName(car.Licence) + " LICENCE";
    } else {
      show(LicenceReqWarning, false);
    }
  }
  // The header follows the new CARID, and the map table is rebuilt because each vehicle has its
  // own missions on each map.
  InitHeader();
  InitMapTable();
  if (_ft) _ft->InitFuel(CARID);
}

// Only reads: an unusable saved number is logged and answered with 0, but stays as it is in the
// saved data. The fuel clock calls this too.
int GarageEngine::startVehicle() const {
  const int saved = keys::StartVehicle.get(prefs());
  if (saved >= 0 && saved < static_cast<int>(Vehicles.size())) return saved;
  log().errorOnce("Garage CRVHC", "Garage: \"CRVHC\" is " + std::to_string(saved) + ", but there are only " +
                                      std::to_string(Vehicles.size()) + " vehicles; showing vehicle 0");
  return 0;
}

void GarageEngine::PickStartCar() {
  CARID = startVehicle();
  ChangeCar(CARID);
}

// Only fills in and shows the question. UnlockItem does not read these labels; it looks the price
// up again through the mode flags and the matching index, so callers set those first.
void GarageEngine::openDialog(const std::string& text, int price) {
  UnlockText->text = text;
  UnlockPrice->text = std::to_string(price) + " COINS?";
  show(UnlockDialog, true);
}

void GarageEngine::OpenCarDialog() {
  const CarsInMenu& car = at(Vehicles, CARID, "Vehicles");
  // Just one mode may be set at a time, because UnlockItem takes the first it finds, in the order
  // vehicle, map, licence.
  UnlockModeCar = true;
  UnlockModeLicence = UnlockModeMap = false;
  openDialog("Are you sure to unlock " + car.Name + " for " + std::to_string(car.price) + " COINS?", car.price);
}

// x serves both as the licence and as its place in LicenceLister, which works because checkSetUp
// requires the two to agree. A licence already held opens no dialog.
void GarageEngine::UnlockLicenceWithButton(int x) {
  if (holds(static_cast<snow::Licences>(x))) {
    log().info("ce");
    return;
  }
  _reqLicenceNo = x;
  LicenceBuyDialog();
}

// Takes the licence from _reqLicenceNo, which either UnlockLicenceWithButton or SelectMission has
// set. That is how it can offer the licence the selected mission lacks without being given one.
void GarageEngine::LicenceBuyDialog() {
  const LicenceList& l = at(LicenceLister, _reqLicenceNo, "LicenceLister");
  UnlockModeLicence = true;
  UnlockModeCar = UnlockModeMap = false;
  openDialog("Are you sure to unlock " + l.Name + " for " + std::to_string(l.Price) + " COINS?", l.Price);
}

// Buys whatever the last dialog offered. It works out price, key and the object to flash from the
// mode flags, refuses if the coins fall short, and otherwise charges, saves ownership and redraws
// the panels affected. With no mode set it does nothing.
void GarageEngine::UnlockItem() {
  int price = 0;
  std::string key;
  const SceneObject* bought = nullptr;
  if (UnlockModeCar) {
    const CarsInMenu& car = at(Vehicles, CARID, "Vehicles");
    price = car.price;
    key = car._key;
    // The header list may be shorter than the vehicle list; the purchase then goes through without
    // a flash.
    if (CARID >= 0 && static_cast<std::size_t>(CARID) < HeaderList.size())
      bought = objectOf(HeaderList[static_cast<std::size_t>(CARID)]);
  } else if (UnlockModeMap) {
    const MapList& m = at(MapLister, buyMapid, "MapLister");
    price = m.Price;
    key = m.Title->text;
    bought = objectOf(m.BGImage);
  } else if (UnlockModeLicence) {
    const LicenceList& l = at(LicenceLister, _reqLicenceNo, "LicenceLister");
    price = l.Price;
    key = licenceName(l.Type);
    bought = objectOf(l.BG);
  } else {
    return;
  }
  PrefsStore& p = prefs();
  int balance = keys::Coins.get(p);
  // An exact balance is enough: 500 coins buy an item for 500 and leave 0, while 499 are refused.
  // The refusal returns before anything is saved.
  if (balance < price) {
    show(InsufficentFunds, true);
    soundRefusal(scene());
    return;
  }
  confirmPurchase(scene(), bought);
  keys::Coins.set(p, balance - price);
  // Ownership has to be saved before the redraws below, since they read it back from the saved
  // keys.
  keys::owned(key).set(p, 1);
  UpdatePlayerStatus();
  if (UnlockModeCar) {
    InitHeader();
    // Reloads the same vehicle through ChangeCar, which now finds it owned, hides the locked panel
    // and sets cango.
    ChangeStep(0);
  } else if (UnlockModeMap) {
    InitMaps();
    InitMapTable();
  } else {
    // A new licence changes which missions count as new and may open the selected one, so the map
    // table and mission list are rebuilt along with the licence colours.
    InitLicenses();
    InitMaps();
    InitMapTable();
  }
}

// Rewrites each map's mission counts for the current vehicle, and picks a map if none is selected.
// A mission counts as new when its licence is held and it is not yet done. It ends by rebuilding
// the mission list.
void GarageEngine::InitMapTable() {
  const std::string& vehicleName = at(Vehicles, CARID, "Vehicles").Name;
  // Nothing in the table buys a licence, so the four are read once.
  const auto held = heldLicences();
  for (int i = 0; i < static_cast<int>(MapLister.size()); ++i) {
    const auto* list = missions(i, CARID);
    int count = list ? static_cast<int>(list->size()) : 0;
    // The vehicle index is checked against this map's own list, which may be shorter than the
    // catalogue. The result is used only for the log.
    const Ref<QuestManger>* runner =
        i < static_cast<int>(Maps.size()) && CARID < static_cast<int>(Maps[static_cast<std::size_t>(i)].Car.size())
            ? &Maps[static_cast<std::size_t>(i)].Car[static_cast<std::size_t>(CARID)]
            : nullptr;
    log().info(runner && *runner ? (*runner)->sceneObject().name : std::string("(no mission runner)"));
    int fresh = 0;
    for (int j = 0; j < count; ++j) {
      const QuestManger::Quests& q = (*list)[static_cast<std::size_t>(j)];
      if (held[static_cast<std::size_t>(q.LicenceType)] && !isDone(i, CARID, j)) {
        ++fresh;
        // With no map selected, the first owned map that has a new mission is chosen. It happens
        // at most once per rebuild, since MapID is set from then on.
        if (MapID == kNone && ownsMap(i)) {
          MapID = i;
          SelectMap(i);
          break;
        }
      }
    }
    MapList& m = MapLister[static_cast<std::size_t>(i)];
    m.Info->text = std::to_string(count) + " missions available for " + vehicleName + " in " + m.Title->text;
    if (fresh >= 1) {
      show(m.Buble, true);
      // With 2 new missions out of 5, the bubble reads 2 and the short line says 2 new, 5 total
      // missions.
      m.BubleText->text = std::to_string(fresh);
      m.ShortInfo->text =
          "<color='#ff0000'>" + std::to_string(fresh) + " new,</color> " + std::to_string(count) + " total missions";
    } else {
      show(m.Buble, false);
      m.ShortInfo->text = std::to_string(count) + " total missions without a new mission";
    }
  }
  // A mission number means something only for one vehicle and map, so the old one is dropped and
  // InitMissionList chooses again.
  SelectedMissionID = kNone;
  InitMaps();
  InitMissionList();
}

// Selects an owned map, or offers one not owned for sale. InitMapTable also calls this while the
// map window may be closed, so the windows are switched only if it is open.
void GarageEngine::SelectMap(int id) {
  MapList& m = at(MapLister, id, "MapLister");
  if (ownsMap(id)) {
    // Cleared because the old number belongs to another map's list; InitMissionList below chooses
    // a new one.
    SelectedMissionID = kNone;
    MapNameOnMenu->text = m.Title->text;
    if (id < static_cast<int>(MapAvatars.size())) MapAvatarOnMenu->sprite = MapAvatars[static_cast<std::size_t>(id)];
    MapID = id;
    keys::Map.set(prefs(), id);
    InitMaps();
    if (MapWindow->isOpen()) {
      MapWindow->Toggle();
      MissionWindow->Toggle();
    }
    // A map not owned is offered only from the open map window; with the window closed, the call
    // changes nothing.
    InitMissionList();
  } else if (MapWindow->isOpen()) {
    buyMapid = id;
    UnlockModeMap = true;
    UnlockModeCar = UnlockModeLicence = false;
    openDialog("Are you sure to unlock " + m.Title->text + " level for " + std::to_string(m.Price) + " COINS?",
               m.Price);
    MapWindow->Toggle();
  }
}

// Builds one button per mission of the selected map and vehicle, and selects a mission if none is.
// Selecting calls back here through SelectMission, but SelectedMissionID is set by then, so the
// inner call runs through the whole list without selecting again.
void GarageEngine::InitMissionList() {
  // The buttons of the last build are restyled in place: a selection rebuilds the list, so a
  // change of vehicle or map would otherwise copy the template dozens of times. Children that
  // are not buttons go, as a rebuild from scratch would remove them.
  Transform& content = *ListContent;
  // Runs from the back so that removing a child does not shift the ones still to be looked at.
  for (int k = content.childCount() - 1; k >= 0; --k) {
    SceneObject& o = content.child(k)->sceneObject();
    if (!o.getComponent<MissionObject>()) scene().destroy(o);
  }
  const auto* list = missions(MapID, CARID);
  int count = list ? static_cast<int>(list->size()) : 0;
  // Removes the buttons from index first onwards, left over from a longer list. The loop ends only
  // if destroy takes the child out of its parent at once.
  auto dropFrom = [&](int first) {
    while (content.childCount() > first) scene().destroy(content.child(content.childCount() - 1)->sceneObject());
  };
  if (count == 0) {
    dropFrom(0);
    // No map chosen yet (no owned map has a new mission for this vehicle), or the map has none.
    if (auto* t = NoMissionText->getComponentInChildren<Text>(true))
      t->text =
          MapID == kNone ? "No new missions for this vehicle: pick a map" : "No missions for this vehicle on this map";
    show(NoMissionText, true);
    // Without a mission there is nothing to start, so a value left over from the previous map must
    // not let Play through.
    mango = false;
    return;
  }
  show(NoMissionText, false);
  const auto held = heldLicences();
  for (int j = 0; j < count; ++j) {
    const QuestManger::Quests& q = (*list)[static_cast<std::size_t>(j)];
    // Existing buttons are reused by position, and a copy is made only past the last one. This
    // relies on the copy becoming the last child, so that child j stays mission j.
    SceneObject& button = j < content.childCount() ? content.child(j)->sceneObject() : instantiateButton(j);
    const bool licensed = held[static_cast<std::size_t>(q.LicenceType)];
    const bool done = isDone(MapID, CARID, j);
    styleMissionButton(button, q, j, licensed, done);
    // The first mission that is licensed and not done becomes the selection. If mission 0 is done
    // and mission 1 is open, this stops at 1; the nested call made by SelectMission then styles
    // all the buttons and drops the surplus, which is why it returns here.
    if (licensed && !done && SelectedMissionID == kNone) {
      SelectedMissionID = j;
      SelectMission(j);
      return;
    }
    if (j == count - 1) {
      dropFrom(count);
      // Reached when each mission is either done or lacks its licence. The first is selected
      // anyway, so the mission panel shows something.
      if (SelectedMissionID == kNone) {
        SelectedMissionID = 0;
        SelectMission(0);
      }
    }
  }
}

SceneObject& GarageEngine::instantiateButton(int j) {
  SceneObject& button = scene().copy(*MissionObj, &ListContent->sceneObject(), true);
  // Each copy is named by its mission, so scripts and people can tell them apart.
  button.name = "Mission" + std::to_string(j);
  button.transform().setLocalScale(Vec3::one());
  // The copy is switched on explicitly, so the template itself can stay hidden.
  button.setActive(true);
  return button;
}

// Sets each property on every call, because a reused button still has the look of the mission it
// showed before.
void GarageEngine::styleMissionButton(SceneObject& button, const QuestManger::Quests& q, int j, bool licensed,
                                      bool done) {
  auto* mo = button.getComponent<MissionObject>();
  if (!mo) throw std::runtime_error("the mission button template has no MissionObject");
  mo->MissionName->text = q.QuestName;
  mo->Price->text = std::to_string(q.Price);
  // 0 is unlicensed, 1 open, 2 done and 3 selected, tested in the order unlicensed, done,
  // selected. A selected mission that is already done therefore keeps look 2, and one without its
  // licence keeps look 0.
  int look = !licensed ? 0 : done ? 2 : j == SelectedMissionID ? 3 : 1;
  mo->BG->color = at(MissionColors, look, "MissionColors");
  mo->Icon->sprite = at(Icons, look, "Icons");
  if (Image* kind = mo->KindIcon.get()) {
    kind->sprite = q.Icon;
    // A mission without a picture makes the image fully transparent, so that no blank box shows.
    kind->color.a = q.Icon ? 1.0f : 0.0f;
  }
  mo->Icon->color = look == 0 ? kRed : kWhite;
}

// Shows mission x in the menu and decides whether it may be played. A mission already done can be
// selected and played again; only a missing licence holds it back.
void GarageEngine::SelectMission(int x) {
  const auto* list = missions(MapID, CARID);
  // x has no meaning without a list, so this throws, while InitMissionList shows a notice for the
  // same state.
  if (!list) throw std::out_of_range("no map with missions for this vehicle is selected");
  const QuestManger::Quests& q = at(*list, x, "QuestList");
  log().info("test" + std::to_string(x));
  SelectedMissionID = x;
  MissionNameOnMenu->text = q.QuestName;
  if (holds(q.LicenceType)) {
    MissionIconOnMemu->sprite = at(Icons, 1, "Icons");
    MissionInfo1OnMenu->text = "You are eliglable for this mission!";
    MissionInfo2OnMenu->text = "You are eliglable for for this mission!";
    // Saved only for a licensed mission, so looking at a locked one leaves the last playable
    // choice for this vehicle and map in place.
    keys::selectedMission(CARID, MapID).set(prefs(), x);
    mango = true;
  } else {
    std::string cls = licenceName(q.LicenceType);
    MissionIconOnMemu->sprite = at(Icons, 0, "Icons");
    MissionInfo1OnMenu->text = "You need a " + cls + " licence for this mission!";
    MissionInfo2OnMenu->text = MissionInfo1OnMenu->text;
    LicenceReqText->text = "This mission requires <b>" + cls + "</b> licence. Would you like to get your Licence now?";
    // Remembered so that LicenceBuyDialog can offer this very licence.
    _reqLicenceNo = static_cast<int>(q.LicenceType);
    mango = false;
  }
  // Rebuilt to move the selected look to the new button. SelectedMissionID is set above, so the
  // list does not choose another.
  InitMissionList();
}

void GarageEngine::WaitClose() { invoke(&GarageEngine::closeMissionWindow, 0.5f); }

// The window may have been closed during the delay, and toggling it then would open it again.
void GarageEngine::closeMissionWindow() {
  if (MissionWindow->isOpen()) MissionWindow->Toggle();
}

// The vehicle is tested before the mission: one that is not owned leads to its purchase dialog,
// and only then does a missing licence or mission bring up the notice.
void GarageEngine::Play() {
  if (!cango) {
    OpenCarDialog();
    return;
  }
  if (!mango) {
    show(UnlockLicenceError, true);
    soundRefusal(scene());
    return;
  }
  // The map scene's spawner reads the chosen vehicle from the saved keys, so it has to be saved
  // before the scene is opened.
  keys::CarId.set(prefs(), CARID);
  openThroughLoading(engine(), mapScene(MapID));
}

// Arranges the screen for a menu section: 0 brings in the main menu, 1 the options, and 2 and 3
// both the vehicle panels. An unknown number changes nothing.
void GarageEngine::SectionPicker(int element) {
  // These three panels move together; the flag is true for sections 0 and 1, which do not use
  // them.
  auto panels = [this](bool closed) {
    Header->Move(closed);
    Bottom->Move(closed);
    BottomContent->Move(closed);
  };
  switch (element) {
    case 0:
      for (auto& m : MainMenu) m->Move(false);
      panels(true);
      show(Options, false);
      show(ChangeButtons, false);
      break;
    case 1:
      panels(true);
      for (auto& m : MainMenu) m->Move(true);
      show(Options, true);
      show(ChangeButtons, false);
      break;
    case 2:
    case 3:
      for (auto& m : MainMenu) m->Move(true);
      CloseStracher->Move(true);
      OpenStracher->Move(false);
      Licences->Move(false);
      panels(false);
      show(Options, false);
      show(ChangeButtons, true);
      break;
    default: break;
  }
}

void GarageEngine::ToggleMaps() { MapWindow->Toggle(); }

void GarageEngine::ToggleMissions() { MissionWindow->Toggle(); }

void GarageEngine::QuitGame() { engine().quit(); }

// Moves a saved style number by x, wrapping to the opposite end, then shows its name, saves it and
// refreshes the wheels. With 4 names, 3 + 1 gives 0 and 0 - 1 gives 3. An empty list returns 0 and
// saves nothing.
int GarageEngine::stepStyle(const IntKey& key, int x, const std::vector<std::string>& names, Text* label) {
  int n = static_cast<int>(names.size());
  if (n == 0) return 0;
  int s = key.get(prefs()) + x;
  if (s >= n) s = 0;
  if (s < 0) s = n - 1;
  if (label) label->text = names[static_cast<std::size_t>(s)];
  // Saved before RefreshWheels is called, so that a refresh reading the saved style finds the new
  // one.
  key.set(prefs(), s);
  if (auto* ws = scene().findFirst<WheelSelector>()) ws->RefreshWheels();
  return s;
}

void GarageEngine::ChangeWheel(int x) { stepStyle(keys::Wheel, x, _WheelNames, WheelName.get()); }

void GarageEngine::ChangeRim(int x) { stepStyle(keys::Rim, x, _RimNames, RimName.get()); }

}  // namespace snow
