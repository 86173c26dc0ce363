/*
 * Picks one vehicle from the list by the index settleChosenVehicle returns, switches the others
 * off, then tags and activates the chosen one. An empty list or an unset chosen entry is logged
 * and ends the work.
 */
#include "vehicle/DriveTestSpawner.h"

#include "core/chosen_vehicle.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "vehicle/VehicleController.h"

namespace snow {

void DriveTestSpawner::onCreate() {
  if (vehicles.empty()) {
    log().error("DriveTest: the spawner lists no vehicles; nothing to drive");
    return;
  }
  int chosen = settleChosenVehicle(prefs(), log(), static_cast<int>(vehicles.size()), "DriveTest");
  // This comes before the check of the chosen entry, so the other vehicles go off even when that
  // entry is unset.
  for (std::size_t i = 0; i < vehicles.size(); ++i)
    if (SceneObject* v = vehicles[i].get(); v && static_cast<int>(i) != chosen) v->setActive(false);
  if (!vehicles[static_cast<std::size_t>(chosen)]) {
    log().error("DriveTest: vehicle " + std::to_string(chosen) + " of the spawner is not set; nothing to drive");
    return;
  }
  SceneObject& v = *vehicles[static_cast<std::size_t>(chosen)];
  // Tagged before it comes to life, so its own components already see it as the player.
  if (auto* c = v.getComponentInChildren<VehicleController>(true)) c->sceneObject().tag = "Player";
  v.setActive(true);
}

}  // namespace snow
