/*
 * Swings the gate by turning an open share into an angle about its local x axis. ToggleDoor sets
 * the direction and enables the component; onFrame moves the share and disables the component
 * again once it reaches an end.
 */
#include "missions/GateScript.h"

#include <algorithm>

#include "missions/missions_util.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void GateScript::describe(ClassBuilder<GateScript>& b) {
  b.field("_Audio", &GateScript::_Audio)
      .field("openTarget", &GateScript::openTarget)
      .field("CloseTarget", &GateScript::CloseTarget)
      .field("Speed", &GateScript::Speed, rule::minimum(0))
      .field("_gateAngle", &GateScript::_gateAngle)
      .field("_opening", &GateScript::_opening)
      .field("_lerper", &GateScript::_lerper)
      .field("Gate", &GateScript::Gate, rule::required())
      .operation("ToggleDoor", &GateScript::ToggleDoor);
}

void GateScript::onCreate() {
  if (Transform* g = Gate.get()) _gateAngle = g->localEulerAngles();
}

void GateScript::ToggleDoor(bool open) {
  _opening = open;
  setEnabled(true);
  if (AudioSource* a = _Audio.get()) {
    // Stopped first so that a quick second toggle starts the sound from its beginning.
    a->stop();
    a->play();
  }
}

void GateScript::onFrame() {
  Transform& gate = need(Gate, "Gate");
  float dt = time().deltaTime();
  if (_opening) {
    // At 0.5 a full swing takes 2 s. A step may overshoot; the next frame sets the exact end.
    if (_lerper < 1) _lerper += Speed * dt;
    else {
      _lerper = 1;
      setEnabled(false);
    }
  } else {
    if (_lerper > 0) _lerper -= Speed * dt;
    else {
      _lerper = 0;
      setEnabled(false);
    }
  }
  // From 0 to 90 deg, a share of 0.25 gives 22.5.
  float x = CloseTarget + (openTarget - CloseTarget) * std::clamp(_lerper, 0.0f, 1.0f);
  gate.setLocalEulerAngles({x, _gateAngle.y, _gateAngle.z});
}

}  // namespace snow
