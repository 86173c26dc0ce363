/*
 * Runs a one-second timer up or down and copies it to the probe's intensity. The two operations
 * choose the direction, reset the timer and enable the component, which disables itself at the
 * end.
 */
#include "weather/ProbeWaker.h"

#include "platform/time.h"

namespace snow {

void ProbeWaker::describe(ClassBuilder<ProbeWaker>& b) {
  b.field("_probe", &ProbeWaker::_probe)
      .field("_lerper", &ProbeWaker::_lerper)
      .field("sleep", &ProbeWaker::sleep)
      .operation("WakeMe", &ProbeWaker::WakeMe)
      .operation("SleepMe", &ProbeWaker::SleepMe);
}

void ProbeWaker::onFirstFrame() {
  if (!_probe) _probe = Ref<ReflectionProbe>(getComponent<ReflectionProbe>());
}

void ProbeWaker::WakeMe() {
  sleep = false;
  _lerper = 0;
  setEnabled(true);
}

void ProbeWaker::SleepMe() {
  sleep = true;
  _lerper = 1;
  setEnabled(true);
}

void ProbeWaker::onFrame() {
  float dt = time().deltaTime();
  if (sleep) {
    if (_lerper > 0) {
      _lerper -= dt;
    } else {
      _lerper = 0;
      setEnabled(false);
    }
  } else {
    if (_lerper < 1) {
      _lerper += dt;
    } else {
      _lerper = 1;
      setEnabled(false);
    }
  }
  // The timer can pass an end by part of a frame before it is snapped back, so -0.01 is written as
  // 0.
  if (ReflectionProbe* p = _probe.get()) p->intensity = clamp01(_lerper);
}

}  // namespace snow
