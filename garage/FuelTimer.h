#pragma once
#include <string>

#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// The garage's fuel clock: refills the shown vehicle with real time, also for the time the
/// garage was not running, and shows the gauge and the time until full.
class FuelTimer : public Component {
 public:
  /// Fuel of the vehicle shown, normally 0 to 100.
  float CurrentFuel = 0;
  /// Vehicle index shown.
  int currentTruck = 0;
  /// Fuel refilled while the garage was not running, worked out once per visit.
  float extraFuel = 0;
  /// Seconds until the shown vehicle is full.
  int remainingTime = 0;
  /// `remainingTime` as hours:minutes:seconds.
  std::string timeFormat;
  /// The clock runs (false while a vehicle is being loaded).
  bool count = false;
  Ref<Image> _filler;
  Ref<Text> _timer;

  /// Units a second while away (about 100 units in two hours).
  static constexpr float kAwayRefill = 0.0138f;
  /// Garage seconds per unit of refill.
  static constexpr float kSecondsPerUnit = 72;
  static constexpr float kFull = 100;

  void onFirstFrame() override;
  void onFrame() override;
  /// Loads vehicle TruckNo's fuel (plus this visit's `extraFuel`) into the clock.
  void InitFuel(int TruckNo);
  static void describe(ClassBuilder<FuelTimer>& b);

  /// "1:0:0" for 3600 s: hours, minutes, seconds without leading zeros.
  static std::string format(int seconds);

 private:
  Routine loadFuel(int truck);
};

}  // namespace snow
