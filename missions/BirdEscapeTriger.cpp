/*
 * Measures the distance from the vehicle to this object after each frame and calls the bird group
 * only when the result changes sides, with one flag remembering which call came last.
 */
#include "missions/BirdEscapeTriger.h"

#include "missions/missions_util.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/walking/bird_group.h"
#include "vehicle/VehicleController.h"

namespace snow {

void BirdEscapeTriger::describe(ClassBuilder<BirdEscapeTriger>& b) {
  b.field("_land", &BirdEscapeTriger::_land, rule::required())
      .field("_Car", &BirdEscapeTriger::_Car)
      .field("Distance", &BirdEscapeTriger::Distance, rule::minimum(0))
      .field("_landed", &BirdEscapeTriger::_landed);
}

void BirdEscapeTriger::onFirstFrame() {
  if (_Car) return;
  if (auto* v = scene().findFirst<VehicleController>()) _Car = &v->transform();
}

void BirdEscapeTriger::onAfterFrame() {
  float d = distance(need(_Car, "_Car").position(), transform().position());
  // At exactly Distance neither branch runs and the flag stays. With 20, 19.9 m scares once and
  // 20.1 m lands once.
  if (d < Distance && !_landed) {
    need(_land, "_land").scareAll();
    _landed = true;
  } else if (_landed && d > Distance) {
    need(_land, "_land").landAll();
    _landed = false;
  }
}

}  // namespace snow
