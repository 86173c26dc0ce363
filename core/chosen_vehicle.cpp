#include "core/chosen_vehicle.h"

#include <string>

#include "core/prefs_store.h"
#include "platform/log.h"

namespace snow {

int settleChosenVehicle(PrefsStore& p, Log& log, int vehicles, std::string_view spawner) {
  // As saved: a negative index is as foreign to the catalogue as 999, and gets the same words.
  const int saved = p.getInt(keys::CarId.name);
  if (saved >= 0 && saved < vehicles) return saved;
  log.error(std::string(spawner) + ": saved \"CarID\" = " + std::to_string(saved) + " names no vehicle (there are " +
            std::to_string(vehicles) + "); vehicle 0 is played, and \"CarID\" is saved as 0");
  keys::CarId.set(p, 0);
  return 0;
}

int chosenVehicle(const PrefsStore& p) { return keys::CarId.get(p); }

}  // namespace snow
