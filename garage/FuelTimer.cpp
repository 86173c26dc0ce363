#include "garage/FuelTimer.h"

#include <algorithm>
#include <cmath>

#include "core/prefs_store.h"
#include "core/timer_stamp.h"
#include "garage/GarageEngine.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace snow {

void FuelTimer::describe(ClassBuilder<FuelTimer>& b) {
  b.field("CurrentFuel", &FuelTimer::CurrentFuel)
      .field("currentTruck", &FuelTimer::currentTruck)
      .field("extraFuel", &FuelTimer::extraFuel)
      .field("remainingTime", &FuelTimer::remainingTime)
      .field("timeFormat", &FuelTimer::timeFormat)
      .field("count", &FuelTimer::count)
      .field("_filler", &FuelTimer::_filler)
      .field("_timer", &FuelTimer::_timer)
      .operation("InitFuel", &FuelTimer::InitFuel);
}

std::string FuelTimer::format(int r) {
  return std::to_string(r / 3600) + ":" + std::to_string((r % 3600) / 60) + ":" + std::to_string((r % 3600) % 60);
}

void FuelTimer::onFirstFrame() {
  std::optional<int64_t> then = parseTimerStamp(keys::Timer.get(prefs()));
  double elapsed = 0;
  if (!then) {
    // Never a huge refill from a stamp nobody can read: this visit credits no time away.
    log().warning(std::string("FuelTimer: \"Timer\" is ") + (keys::Timer.exists(prefs()) ? "unreadable" : "missing") +
                  "; no fuel is refilled for the time away");
  } else {
    // A clock set back (the stamp later than now) credits nothing and never drains.
    elapsed = std::max(0.0, secondsSince(*then, engine().wallClock().nowUnixMicros()));
  }
  extraFuel = static_cast<float>(elapsed) * kAwayRefill;
  log().info("extra fuel " + formatFloat(extraFuel));
  // The garage's own reading, so that the clock and the vehicle shown agree on a start vehicle
  // the catalogue does not hold.
  const GarageEngine* garage = scene().findFirst<GarageEngine>();
  InitFuel(garage ? garage->startVehicle() : keys::StartVehicle.get(prefs()));
}

void FuelTimer::InitFuel(int TruckNo) { startRoutine(loadFuel(TruckNo)); }

Routine FuelTimer::loadFuel(int truck) {
  count = false;
  currentTruck = truck;
  float stored = keys::fuel(truck).get(prefs());
  if (!std::isfinite(stored)) stored = 0;
  CurrentFuel = std::clamp(stored + extraFuel, 0.0f, kFull);
  co_await waitRealSeconds(0.1);
  count = true;
}

void FuelTimer::onFrame() {
  if (!count || !(CurrentFuel <= kFull)) return;
  remainingTime = static_cast<int>(std::floor((kFull - CurrentFuel) * 7200 / 100));
  timeFormat = format(remainingTime);
  CurrentFuel += time().deltaTime() / kSecondsPerUnit;
  if (_filler) _filler->setFillAmount(CurrentFuel / kFull);
  if (_timer) _timer->text = timeFormat;
  // The last refill may pass a full tank by a fraction; the saved level keeps to its range.
  keys::fuel(currentTruck).set(prefs(), std::min(CurrentFuel, kFull));
  keys::Timer.set(prefs(), formatTimerStamp(engine().wallClock().nowUnixMicros()));
}

}  // namespace snow
