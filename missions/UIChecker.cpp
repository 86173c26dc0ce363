/*
 * Switches two scene objects and the knob panel when the car's speed crosses a threshold. The car
 * is looked up once if none was set, then its speed is read each frame. The panel's own flag tells
 * which side was applied last, so the switching runs only on a change.
 */
#include "missions/UIChecker.h"

#include "missions/missions_util.h"
#include "platform/scene.h"
#include "vehicle/ShiftSizer.h"
#include "vehicle/VehicleController.h"

namespace snow {

void UIChecker::describe(ClassBuilder<UIChecker>& b) {
  b.field("_car", &UIChecker::_car)
      .field("_ss", &UIChecker::_ss, rule::required())
      .field("GetOut", &UIChecker::GetOut, rule::required())
      .field("TooFast", &UIChecker::TooFast, rule::required());
}

void UIChecker::onFirstFrame() {
  if (_car) return;
  if (SceneObject* p = scene().findWithTag("Player")) _car = p->getComponent<VehicleController>();
}

void UIChecker::onFrame() {
  float v = need(_car, "_car").speed();
  ShiftSizer& ss = need(_ss, "_ss");
  // At exactly 7 km/h neither branch runs and the last state stays.
  if (v > kWalkingPace && ss.biger) {
    SceneObject& out = need(GetOut, "GetOut");
    ss.biger = false;
    ss.wake();
    out.setActive(false);
  } else if (v < kWalkingPace && !ss.biger) {
    SceneObject& out = need(GetOut, "GetOut");
    SceneObject& tooFast = need(TooFast, "TooFast");
    ss.biger = true;
    ss.wake();
    out.setActive(true);
    tooFast.setActive(false);
  }
}

}  // namespace snow
