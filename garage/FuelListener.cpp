/*
 * Switches the low-fuel warning and the refuel controls on or off each frame to match the
 * vehicle's tank level, after the first frame has looked up whichever references the content left
 * unset.
 */
#include "garage/FuelListener.h"

#include "ads/RewardedAd.h"
#include "core/prefs_store.h"
#include "platform/scene.h"
#include "vehicle/VehicleController.h"

namespace snow {

void FuelListener::describe(ClassBuilder<FuelListener>& b) {
  b.field("_car", &FuelListener::_car)
      .field("_fuelWarning", &FuelListener::_fuelWarning, rule::required())
      .field("_fuelButtons", &FuelListener::_fuelButtons, rule::required())
      .field("_rwd", &FuelListener::_rwd)
      .operation("tryRequest", &FuelListener::tryRequest);
}

void FuelListener::onFirstFrame() {
  // The spawner has activated the chosen vehicle by now; the others are inactive.
  if (!_car) _car = scene().findFirst<VehicleController>();
  if (!_rwd) _rwd = scene().findFirst<RewardedAd>();
}

void FuelListener::onFrame() {
  VehicleController* car = _car.get();
  // With no vehicle the level reads as a full tank.
  const float level = car ? car->tankLevel : keys::kFullTank;
  auto show = [](const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get(); s && s->activeSelf() != on) s->setActive(on);
  };
  // A level of 24 shows only the warning; 0.5 shows both.
  show(_fuelWarning, level < kWarnBelow);
  show(_fuelButtons, level < kOfferBelow);
}

void FuelListener::tryRequest() {
  if (RewardedAd* r = _rwd.get()) r->RequestRewardBasedVideo();
}

}  // namespace snow
