/*
 * Animates the door one frame at a time and sleeps in between. ToggleDoor flips the wanted state
 * and enables the component; onFrame then moves the open share towards that state and disables the
 * component at the end. The boarding logic hears GetIn as soon as closing starts, but GetOut only
 * once the door is fully open.
 */
#include "missions/DoorScript.h"

#include <algorithm>

#include "missions/ToggleCarPlayer.h"
#include "missions/missions_util.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void DoorScript::describe(ClassBuilder<DoorScript>& b) {
  b.field("DoorAngle", &DoorScript::DoorAngle)
      .field("_ds", &DoorScript::_ds)
      .field("_clips", &DoorScript::_clips)
      .field("_open", &DoorScript::_open)
      .field("_hinge", &DoorScript::_hinge)
      .field("_lerper", &DoorScript::_lerper)
      .field("_tcp", &DoorScript::_tcp)
      .operation("ToggleDoor", &DoorScript::ToggleDoor);
}

void DoorScript::onCreate() { _hinge = transform().localEulerAngles(); }

void DoorScript::onFirstFrame() {
  if (_tcp) return;
  if (SceneObject* ge = scene().find("GameEngine")) _tcp = ge->getComponent<ToggleCarPlayer>();
}

void DoorScript::play(std::size_t clip) {
  if (AudioSource* s = _ds.get(); s && clip < _clips.size() && _clips[clip]) s->playOneShot(_clips[clip]);
}

void DoorScript::apply() {
  transform().setLocalEulerAngles({_hinge.x, DoorAngle * std::clamp(_lerper, 0.0f, 1.0f), _hinge.z});
}

// The open share is not reset here, so a toggle in mid-swing turns the door round from where it
// is.
void DoorScript::ToggleDoor() {
  bool wasOpen = _open;
  _open = !_open;
  if (wasOpen) need(_tcp, fieldOf(*this, "_tcp").c_str()).GetIn();
  else play(0);
  setEnabled(true);
}

void DoorScript::onFrame() {
  float dt = time().deltaTime();
  if (_open) {
    if (_lerper < 1) {
      // A step may pass 1, say 0.95 + 2 * 0.05 = 1.05; apply() clamps the angle and the next frame
      // stores exactly 1 and finishes.
      _lerper += 2 * dt;
      apply();
      return;
    }
    _lerper = 1;
    apply();
    setEnabled(false);
    need(_tcp, fieldOf(*this, "_tcp").c_str()).GetOut();
    return;
  }
  if (_lerper > 0) {
    _lerper -= 5 * dt;
    apply();
    return;
  }
  _lerper = 0;
  apply();
  play(1);
  setEnabled(false);
}

}  // namespace snow
