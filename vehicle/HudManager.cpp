/*
 * Feeds the vehicle's speed, engine speed and fuel to the HUD widgets while the bar is open. The
 * toggler owns the open state and the sliding; this class asks it to toggle and reads its flag.
 * The vehicle is found by the player tag on the first frame.
 */
#include "vehicle/HudManager.h"

#include <cmath>
#include <string>

#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "vehicle/HudToggler.h"
#include "vehicle/gauges.h"

namespace snow {

void HudManager::describe(ClassBuilder<HudManager>& b) {
  b.field("_ht", &HudManager::_ht, rule::required())
      .field("_speed", &HudManager::_speed, rule::required())
      .field("_car", &HudManager::_car)
      .field("_rpmNeedle", &HudManager::_rpmNeedle, rule::required())
      .field("rpmAngle", &HudManager::rpmAngle)
      .field("FuelUI", &HudManager::FuelUI, rule::required())
      .operation("ToggleHudBar", &HudManager::ToggleHudBar);
}

void HudManager::onFirstFrame() {
  if (SceneObject* player = scene().findWithTag("Player")) _car = player->getComponent<VehicleController>();
  // Not opened to stay, so a bar that starts closed shows briefly and then slides away by itself.
  need(_ht, "_ht").ToggleOpen(false);
}

void HudManager::ToggleHudBar() { need(_ht, "_ht").ToggleOpen(true); }

void HudManager::onFrame() {
  if (!need(_ht, "_ht").Open) return;
  const VehicleController& car = need(_car, "_car");
  const float kmh = std::floor(car.speed());
  // 42.9 shows as 42; negative or non-finite speeds show as 0, which also keeps the integer cast
  // within its defined input.
  need(_speed, "_speed").text = std::to_string(std::isfinite(kmh) && kmh > 0 ? static_cast<long>(kmh) : 0L);
  rpmAngle = kNeedleSweep * rpmFraction(car);
  need(_rpmNeedle, "_rpmNeedle").setLocalEulerAngles({0, 0, rpmAngle});
  need(FuelUI, "FuelUI").setFillAmount(fuelFraction(car));
}

}  // namespace snow
