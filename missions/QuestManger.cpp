/*
 * Runs a level's missions one after another for the player's vehicle. After a short delay
 * PrepareQuest offers the mission at CurrentQuest and puts the trigger on its starting point. The
 * first Arrived there starts the mission through QuestStarter; each later one applies the
 * waypoint's cargo and message orders and has putWaypoint move the trigger on, until the last
 * waypoint leads to LevelFinished, which pays, saves and schedules the next offer. The steps are
 * chained by delayed invoke calls and share CurrentQuest, CurrentTransform, OnQuest and the
 * _arriveOnce latch, so they rely on running in that order.
 */
#include "missions/QuestManger.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/chosen_vehicle.h"
#include "core/prefs_store.h"
#include "missions/GameEngine.h"
#include "missions/HumanCarryLicence.h"
#include "missions/IndicatorScript.h"
#include "missions/QuestNeedle.h"
#include "missions/QuestTexts.h"
#include "missions/mission_checks.h"
#include "missions/missions_util.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "vehicle/VehicleController.h"
#include "weather/WeatherEngine.h"

namespace snow {

// The result doubles as the saved key that tells whether the player holds the licence, so a
// renamed enumerator would no longer match existing saves.
std::string licenceName(Licences l) {
  // Read for every mission the garage lists: no list of names built per call.
  static const std::vector<std::string> names = enumNames(Licences{});
  // A negative value turns into a huge index here, so it too falls through to the plain number
  // instead of reading outside the list.
  auto i = static_cast<std::size_t>(l);
  return i < names.size() ? names[i] : std::to_string(static_cast<int>(l));
}

void QuestManger::Quests::describe(ClassBuilder<Quests>& b) {
  b.field("QuestName", &Quests::QuestName)
      .field("Description", &Quests::Description)
      .field("StartingPoint", &Quests::StartingPoint)
      .field("Nodes", &Quests::Nodes)
      .field("Targets", &Quests::Targets)
      .field("MassMultipler", &Quests::MassMultipler, rule::minimum(0))
      .field("StartingChat", &Quests::StartingChat)
      .field("FinalChat", &Quests::FinalChat)
      .field("StartWithSnow", &Quests::StartWithSnow)
      .field("EndWithSnow", &Quests::EndWithSnow)
      .field("_StormType", &Quests::_StormType)
      .field("ObjectBeforeStart", &Quests::ObjectBeforeStart)
      .field("LicenceType", &Quests::LicenceType)
      .field("Icon", &Quests::Icon)
      .field("Ambulence", &Quests::Ambulence)
      .field("Price", &Quests::Price, rule::minimum(0));
}

void QuestManger::describe(ClassBuilder<QuestManger>& b) {
  b.field("QuestList", &QuestManger::QuestList)
      .field("CurrentQuest", &QuestManger::CurrentQuest)
      .field("CurrentTransform", &QuestManger::CurrentTransform)
      .field("_Ids", &QuestManger::_Ids)
      .field("QuestAvailableSound", &QuestManger::QuestAvailableSound)
      .field("QuestStart", &QuestManger::QuestStart)
      .field("QuestSound", &QuestManger::QuestSound)
      .field("OnQuest", &QuestManger::OnQuest)
      .field("_header", &QuestManger::_header)
      .field("_desc", &QuestManger::_desc)
      .field("_arriveOnce", &QuestManger::_arriveOnce)
      .field("questTrigger", &QuestManger::questTrigger)
      .field("_car", &QuestManger::_car)
      .field("_GE", &QuestManger::_GE)
      .field("VehicleName", &QuestManger::VehicleName)
      .field("extraReward", &QuestManger::extraReward)
      .field("_hcl", &QuestManger::_hcl)
      .operation("PrepareQuest", &QuestManger::PrepareQuest)
      .operation("QuestStarter", &QuestManger::QuestStarter)
      .operation("putWaypoint", &QuestManger::putWaypoint)
      .operation("Arrived", &QuestManger::Arrived)
      .operation("LevelFinished", &QuestManger::LevelFinished)
      .operation("ApplyExtra", &QuestManger::ApplyExtra)
      .operation("ApplyExtraReward", &QuestManger::ApplyExtraReward)
      .operation("SortTheList", &QuestManger::SortTheList)
      .check(checkPlayableMissions);
}

namespace {
int carIndex(const PrefsStore& p) { return chosenVehicle(p); }
int mapIndex(const PrefsStore& p) { return keys::Map.get(p); }
// A missing source or clip means silence, not an error.
void playOnce(const Ref<AudioSource>& s, const Ref<AudioClip>& clip) {
  if (AudioSource* a = s.get(); a && clip) a->playOneShot(clip);
}
}  // namespace

// Takes the zero-based list index: 2 is the mission that SortTheList labels "Mission 3".
bool QuestManger::isBonusMission(int i) { return i == 2 || i == 4 || i == 6 || i == 10 || i == 15; }

// Looked up on first use and kept in _GE. While nothing is found the search repeats on each call
// and the result is null, so callers must check it.
GameEngine* QuestManger::gameEngine() {
  if (!_GE)
    if (SceneObject* o = scene().find("GameEngine")) _GE = o->getComponent<GameEngine>();
  return _GE.get();
}

void QuestManger::addCoins(long long amount) {
  // The balance saturates instead of wrapping round to a debt.
  long long sum = static_cast<long long>(keys::Coins.get(prefs())) + amount;
  // With a balance of 2,147,483,000 and an amount of 1,000 the sum passes the largest int; made in
  // long long, it is cut to 2,147,483,647 before the cast.
  keys::Coins.set(prefs(), static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX)));
}

void QuestManger::onFirstFrame() {
  // The garage's runners only hold the lists: no level controller, no missions to run.
  if (!scene().find("GameEngine")) return;
  const int car = carIndex(prefs()), map = mapIndex(prefs());
  const IntKey selected = keys::selectedMission(car, map);
  CurrentQuest = selected.get(prefs());
  // The list's length is the list done (the last completion writes it); anything else past it,
  // or below 0, names no mission: the one the garage would select stands in.
  const int count = static_cast<int>(QuestList.size());
  // With 15 missions, a saved 15 is accepted and leads PrepareQuest to its "nothing new" branch,
  // while 16 or -1 is replaced. The replacement is not written back here; LevelFinished saves the
  // next index.
  if (CurrentQuest < 0 || CurrentQuest > count) {
    const int pick = firstNewMission(car, map);
    log().errorOnce("selected mission " + selected.name,
                    sceneObject().path() + " (QuestManger): saved \"" + selected.name +
                        "\" = " + std::to_string(CurrentQuest) + " names no mission of its " + std::to_string(count) +
                        "; offering mission " + std::to_string(pick) + ", as the garage would select");
    CurrentQuest = pick;
  }
  invoke(&QuestManger::PrepareQuest, 2);
}

// Finds the first mission whose licence is held and which this vehicle has not completed on this
// map. If 0 and 1 are done and 2 needs a licence not held, 3 is picked. Note that the completion
// key takes the map first, the selection key the car first.
int QuestManger::firstNewMission(int car, int map) const {
  for (int j = 0; j < static_cast<int>(QuestList.size()); ++j)
    if (prefs().hasKey(licenceName(QuestList[static_cast<std::size_t>(j)].LicenceType)) &&
        !keys::missionCompleted(map, car, j).exists(prefs()))
      return j;
  // Also the answer when nothing qualifies or the list is empty, so the caller can't take it as
  // playable; PrepareQuest checks range and licence again.
  return 0;
}

// Offers CurrentQuest without starting it: OnQuest stays false, which is how Arrived knows that
// reaching the trigger means a start.
void QuestManger::PrepareQuest() {
  bool offer = CurrentQuest >= 0 && CurrentQuest < static_cast<int>(QuestList.size()) &&
               prefs().hasKey(licenceName(QuestList[static_cast<std::size_t>(CurrentQuest)].LicenceType));
  if (!offer) {
    SceneObject* holder = scene().find("GameEngine");
    GameEngine* ge = holder ? holder->getComponent<GameEngine>() : nullptr;
    if (ge && ge->NoNewObj) ge->NoNewObj->setActive(true);
    return;
  }
  log().info("QuestCheck");
  Quests& q = QuestList[static_cast<std::size_t>(CurrentQuest)];
  IndicatorScript& ids = need(_Ids, "_Ids");
  // AssingTarget below replays the indicator's own sound; muting it first leaves only the offer's
  // clip to be heard. putWaypoint restores the volume.
  if (AudioSource* as = ids._as.get()) as->volume = 0;
  playOnce(QuestSound, QuestAvailableSound);
  // Errors name the mission's entry, so the broken reference can be found in the content.
  const std::string entry = "QuestList." + std::to_string(CurrentQuest) + ".";
  Transform& nodes = need(q.Nodes, (entry + "Nodes").c_str());
  nodes.sceneObject().setActive(true);
  if (SceneObject* prop = q.ObjectBeforeStart.get()) prop->setActive(true);
  // The route is the children of Nodes in their hierarchy order; whatever Targets held before is
  // dropped, so preparing the same mission twice adds no duplicates.
  q.Targets.clear();
  for (Transform* t : nodes.children()) q.Targets.emplace_back(t);
  Transform& start = need(q.StartingPoint, (entry + "StartingPoint").c_str());
  need(questTrigger, "questTrigger").setPosition(start.position());
  _arriveOnce = false;
  // Must precede AssingTarget, which reads the flag to choose between a visible banner with a 3 s
  // wait and a hidden one with 0.5 s.
  ids._skipWaiting = false;
  ids.ChangeText("New Mission Available");
  ids.AssingTarget(&start.sceneObject());
}

void QuestManger::switchWeather(const Quests& q) {
  WeatherEngine* weather = scene().findFirst<WeatherEngine>();
  if (!weather) return;
  // The storm type matters only for a mission that starts with snow; any other mission clears the
  // sky, and only if it is snowing.
  if (q.StartWithSnow) weather->SwitchToSnow(q._StormType == StormType::Storm);
  else if (weather->_snowing) weather->SwichToClear();
}

// Starts mission x, whose Targets PrepareQuest should have filled by then. While a mission is
// already running x is ignored and only the current waypoint is set again.
void QuestManger::QuestStarter(int x) {
  if (!OnQuest) {
    if (x < 0 || x >= static_cast<int>(QuestList.size()))
      throw std::out_of_range("QuestStarter: mission " + std::to_string(x) + " is not in QuestList (" +
                              std::to_string(QuestList.size()) + " missions)");
    // The vehicle is looked up at each start, and both it and the index are checked before OnQuest
    // changes, so a bad index leaves no half-started mission.
    SceneObject* player = scene().findWithTag("Player");
    _car = player ? player->getComponent<VehicleController>() : nullptr;
    VehicleController& car = need(_car, "_car (the VehicleController of the object tagged \"Player\")");
    OnQuest = true;
    car.fuelConsumption = true;
    CurrentQuest = x;
    const Quests& q = QuestList[static_cast<std::size_t>(x)];
    if (QuestTexts* h = _header.get()) h->WakeMe(q.QuestName);
    if (QuestTexts* d = _desc.get()) d->WakeMe(q.Description);
    playOnce(QuestSound, QuestStart);
    // The header and description now present the mission, so the indicator's banner stays hidden
    // when putWaypoint assigns the first target.
    if (IndicatorScript* ids = _Ids.get()) ids->_skipWaiting = true;
    switchWeather(q);
  }
  invoke(&QuestManger::putWaypoint, 0.5f);
}

// Leads the player to waypoint CurrentTransform: icon and trigger both move there, then the latch
// opens for the next arrival.
void QuestManger::putWaypoint() {
  if (CurrentQuest < 0 || CurrentQuest >= static_cast<int>(QuestList.size())) return;
  Quests& q = QuestList[static_cast<std::size_t>(CurrentQuest)];
  IndicatorScript& ids = need(_Ids, "_Ids");
  if (AudioSource* as = ids._as.get()) as->volume = 1;
  if (CurrentTransform < 0 || CurrentTransform >= static_cast<int>(q.Targets.size())) {
    log().errorOnce("putWaypoint " + sceneObject().path(), sceneObject().path() + " (QuestManger): mission " +
                                                               std::to_string(CurrentQuest) + " has no waypoint " +
                                                               std::to_string(CurrentTransform));
    return;
  }
  Transform& target =
      need(q.Targets[static_cast<std::size_t>(CurrentTransform)],
           ("QuestList." + std::to_string(CurrentQuest) + ".Targets." + std::to_string(CurrentTransform)).c_str());
  ids.AssingTarget(&target.sceneObject());
  need(questTrigger, "questTrigger").setPosition(target.position());
  _arriveOnce = false;
}

void QuestManger::Arrived() {
  if (_arriveOnce) return;
  // Repeated trigger hits count once until PrepareQuest or putWaypoint moves the trigger. After
  // the last waypoint this also keeps the trigger, still standing there, from starting the next
  // mission during the 5 s before its offer.
  _arriveOnce = true;
  if (!OnQuest) {
    QuestStarter(CurrentQuest);
    return;
  }
  Quests& q = QuestList.at(static_cast<std::size_t>(CurrentQuest));
  // With three targets, arrivals at 0 and 1 go on below and the one at 2 finishes, so a
  // QuestNeedle on the last waypoint is not read. The cast to int matters: an empty list gives -1
  // and finishes, where an unsigned size would wrap round.
  if (CurrentTransform >= static_cast<int>(q.Targets.size()) - 1) {
    LevelFinished();
    return;
  }
  Transform* point = q.Targets.at(static_cast<std::size_t>(CurrentTransform)).get();
  QuestNeedle* needle = point ? point->sceneObject().getComponent<QuestNeedle>() : nullptr;
  IndicatorScript& ids = need(_Ids, "_Ids");
  if (needle) {
    ids._skipWaiting = !needle->ShowInterface;
    ids.ChangeText(needle->Message);
    float factor = q.MassMultipler;
    // Written as a negated comparison so that NaN is caught along with 0 and negatives; infinity
    // needs the second test.
    if (!(factor > 0) || !std::isfinite(factor)) {
      log().errorOnce("MassMultipler " + sceneObject().path(),
                      sceneObject().path() + " (QuestManger): QuestList." + std::to_string(CurrentQuest) +
                          ".MassMultipler " + formatFloat(factor) + " must be more than 0; the mass stays as it is");
      factor = 1;
    }
    VehicleController* car = _car.get();
    Rigidbody* body = car ? car->rigidbody() : nullptr;
    // Unloading comes before loading, so one waypoint can do both and swap the cargo; the other
    // way round, the piece just shown would be hidden again.
    if (needle->HideCarho) {
      VehicleController& c = need(_car, "_car");
      if (Transform* pool = c.cargoPool.get())
        for (Transform* piece : pool->children()) piece->sceneObject().setActive(false);
      c.carryCargo(factor, false);
      if (HumanCarryLicence* hcl = _hcl.get()) hcl->sceneObject().setActive(false);
      c.carrying = false;
    }
    if (needle->LoadCargo) {
      VehicleController& c = need(_car, "_car");
      Transform* pool = c.cargoPool.get();
      if (pool && needle->CargoNo >= 0 && needle->CargoNo < pool->childCount()) {
        pool->child(needle->CargoNo)->sceneObject().setActive(true);
      } else {
        // The load's weight and rules still apply: the mission goes on without the piece shown.
        log().errorOnce("CargoNo " + point->sceneObject().path(),
                        point->sceneObject().path() + " (QuestNeedle): CargoNo " + std::to_string(needle->CargoNo) +
                            " names no cargo piece of " + c.sceneObject().path() +
                            (pool ? " (its cargoPool " + pool->sceneObject().path() + " holds " +
                                        std::to_string(pool->childCount()) + ")"
                                  : " (VehicleController.cargoPool is not set)"));
      }
      c.carryCargo(factor, true);
      if (body) body->setVelocity({0, 0, 0});
      HumanCarryLicence& hcl = need(_hcl, "_hcl");
      // Both values are set before the object is activated, so the rule wakes up with this
      // mission's licence. Licence B leaves the object as it is.
      hcl.Licence = q.LicenceType;
      hcl.Ambulance = q.Ambulence;
      if (q.LicenceType != Licences::B) hcl.sceneObject().setActive(true);
    }
    if (needle->HideQuestObject)
      if (SceneObject* prop = q.ObjectBeforeStart.get()) prop->setActive(false);
  } else {
    ids._skipWaiting = false;
  }
  // Advanced before the delayed call, because putWaypoint reads the index only when it runs.
  CurrentTransform += 1;
  invoke(&QuestManger::putWaypoint, 0.2f);
}

void QuestManger::LevelFinished() {
  const Quests& q = QuestList.at(static_cast<std::size_t>(CurrentQuest));
  int p = q.Price;
  // Integer division: a price of 501 gives an extra of 250.
  extraReward = p / 2;
  lastPrice_ = p;
  OnQuest = false;
  if (VehicleController* car = _car.get()) car->fuelConsumption = false;
  // Must be read before CurrentQuest is advanced below, as must the completion key.
  bool bonus = isBonusMission(CurrentQuest);
  addCoins(static_cast<long long>(p) + (bonus ? kBonusCoins : 0));
  CurrentTransform = 0;
  int car = carIndex(prefs()), map = mapIndex(prefs());
  keys::missionCompleted(map, car, CurrentQuest).set(prefs(), 1);
  CurrentQuest += 1;
  // After the last mission this saves the list's length, the value onFirstFrame accepts as "all
  // done".
  keys::selectedMission(car, map).set(prefs(), CurrentQuest);
  invoke(&QuestManger::PrepareQuest, 5);
  // The results screen last: a level whose screen is broken still keeps the mission it paid for.
  if (GameEngine* ge = gameEngine()) ge->LevelFinished(p, bonus);
}

// Relies on LevelFinished having set extraReward and lastPrice_. A price of 500 pays 250 more and
// the text reads 750; bonus coins are not part of that figure.
void QuestManger::ApplyExtra() {
  addCoins(extraReward);
  if (GameEngine* ge = gameEngine())
    if (Text* t = ge->RewardText.get()) t->text = std::to_string(static_cast<long long>(lastPrice_) + extraReward);
}

// Pays the same extra as ApplyExtra but leaves the results text alone.
void QuestManger::ApplyExtraReward() { addCoins(extraReward); }

// Keeps the list's order and overwrites each name and description from its position and licence:
// index 0 becomes VehicleName followed by " Mission 1". Texts entered by hand are lost.
void QuestManger::SortTheList() {
  for (std::size_t i = 0; i < QuestList.size(); ++i) {
    QuestList[i].QuestName = VehicleName + " Mission " + std::to_string(i + 1);
    QuestList[i].Description = "Licence Type : " + licenceName(QuestList[i].LicenceType);
  }
}

}  // namespace snow
