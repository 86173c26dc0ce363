#pragma once
// The vehicle chosen for the map about to be played ("CarID"): every reader goes through here,
// so the spawned vehicle, its tank and the progress keys always name the same one.
#include <string_view>

namespace snow {

class Log;
class PrefsStore;

/// The chosen vehicle as a scene's spawner settles it against its catalogue of `vehicles`: a
/// saved index outside it (a damaged save, a catalogue that shrank) is vehicle 0, said once and
/// saved as 0, so that whatever reads the choice after the spawner (the tank and its fuel steps,
/// the mission runner, the fuel reward) takes the vehicle that was spawned. `spawner` names it
/// in the log.
int settleChosenVehicle(PrefsStore& p, Log& log, int vehicles, std::string_view spawner);

/// The chosen vehicle, as the scene's spawner settled it (absent: 0).
int chosenVehicle(const PrefsStore& p);

}  // namespace snow
