#include "garage/CarSpawner.h"

#include <algorithm>

#include "core/chosen_vehicle.h"
#include "missions/QuestManger.h"
#include "missions/mission_checks.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "vehicle/VehicleController.h"

namespace snow {

void CarSpawner::describe(ClassBuilder<CarSpawner>& b) {
  b.field("Maps", &CarSpawner::Maps, rule::required()).check(checkSetUp);
}

void CarSpawner::checkSetUp(const CarSpawner& s, std::vector<FieldProblem>& problems) {
  // Child i of each is vehicle i: both must hold every vehicle, and each pair must fit.
  const Transform& vehicles = s.transform();
  if (vehicles.childCount() == 0) problems.push_back({"Maps", "the spawner holds no vehicles"});
  if (!s.Maps) return;
  const Transform& sets = *s.Maps;
  if (sets.childCount() != vehicles.childCount())
    problems.push_back({"Maps", std::to_string(sets.childCount()) + " mission sets for " +
                                    std::to_string(vehicles.childCount()) + " vehicles"});
  // The shorter list bounds the loop: with 5 sets and 6 vehicles, pairs 0 to 4 are still checked
  // besides the count problem.
  for (int i = 0; i < std::min(sets.childCount(), vehicles.childCount()); ++i) {
    const SceneObject& set = sets.child(i)->sceneObject();
    const SceneObject& car = vehicles.child(i)->sceneObject();
    const auto* runner = set.getComponent<QuestManger>();
    const auto* controller = car.getComponentInChildren<VehicleController>(true);
    if (!runner)
      problems.push_back({"Maps", "mission set " + std::to_string(i) + " (" + set.path() + ") has no QuestManger"});
    if (!controller)
      problems.push_back({"Maps", "vehicle " + std::to_string(i) + " (" + car.path() + ") has no VehicleController"});
    if (runner && controller) checkCargoActions(*runner, *controller, "Maps", problems);
  }
}

void CarSpawner::onCreate() {
  int vehicles = transform().childCount();
  if (vehicles == 0) {
    log().error("CarSpawner: " + sceneObject().path() + " has no vehicles");
    return;
  }
  // Never an empty map: the first vehicle stands in for one the catalogue does not hold.
  int n = settleChosenVehicle(prefs(), log(), vehicles, "CarSpawner " + sceneObject().path());
  if (Maps && n < Maps->childCount()) Maps->child(n)->sceneObject().setActive(true);
  else log().error("CarSpawner: no mission set " + std::to_string(n) + " under Maps");
  Transform& car = *transform().child(n);
  car.setParent(nullptr, true);
  // Tagged before it comes to life, so its own components already see it as the player.
  if (auto* c = car.sceneObject().getComponentInChildren<VehicleController>(true)) c->sceneObject().tag = "Player";
  car.sceneObject().setActive(true);
}

}  // namespace snow
