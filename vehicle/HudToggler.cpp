/*
 * Moves the bar between two heights by stepping a 0..1 share each frame. A toggle flips the target
 * and wakes the component, which disables itself once the bar rests hidden or is open to stay. A
 * timed bar keeps updating to count its seconds, then closes itself.
 */
#include "vehicle/HudToggler.h"

#include "platform/time.h"
#include "platform/transform.h"
#include "vehicle/ScreenParaziter.h"

namespace snow {

void HudToggler::describe(ClassBuilder<HudToggler>& b) {
  b.field("uppos", &HudToggler::uppos)
      .field("downpos", &HudToggler::downpos)
      .field("Open", &HudToggler::Open)
      .field("Lerper", &HudToggler::Lerper)
      .field("speed", &HudToggler::speed)
      .field("_rt", &HudToggler::_rt, rule::required())
      .field("_sp", &HudToggler::_sp)
      .field("permanent", &HudToggler::permanent)
      .field("timer", &HudToggler::timer)
      .operation("ToggleOpen", &HudToggler::ToggleOpen);
}

void HudToggler::ToggleOpen(bool stay) {
  permanent = stay;
  timer = 0;
  Open = !Open;
  if (Open)
    if (ScreenParaziter* sp = _sp.get()) sp->setEnabled(true);
  // A bar at rest has disabled this component, so without this the slide would not run.
  setEnabled(true);
}

void HudToggler::place(RectTransform& bar) const {
  // From 100 up to 0 down, a share of 0.25 gives 75. The clamp hides the overshoot of the last
  // step past 0 or 1.
  bar.setAnchoredPosition({0, uppos + (downpos - uppos) * clamp01(Lerper)});
}

void HudToggler::onFrame() {
  RectTransform& bar = need(_rt, "_rt");
  const float dt = time().deltaTime();
  if (Open) {
    if (Lerper < 1) {
      Lerper += speed * dt;
      place(bar);
      return;
    }
    bar.setAnchoredPosition({0, downpos});
    Lerper = 1;
    if (permanent) setEnabled(false);
    else if (timer < kShownSeconds) timer += dt;
    else Open = false;
    return;
  }
  if (Lerper > 0) {
    Lerper -= speed * dt;
    place(bar);
    return;
  }
  bar.setAnchoredPosition({0, uppos});
  setEnabled(false);
  Lerper = 0;
}

}  // namespace snow
