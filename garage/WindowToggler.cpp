/*
 * Toggle flips the direction and enables the component; frames then move one factor that sets both
 * position and scale, until an end is reached and the component disables itself.
 */
#include "garage/WindowToggler.h"

#include "platform/time.h"

namespace snow {

void WindowToggler::describe(ClassBuilder<WindowToggler>& b) {
  b.field("MyTransform", &WindowToggler::MyTransform)
      .field("OpenPos", &WindowToggler::OpenPos)
      .field("ClosePos", &WindowToggler::ClosePos)
      .field("Opening", &WindowToggler::Opening)
      .field("Lerper", &WindowToggler::Lerper)
      .field("Speed", &WindowToggler::Speed)
      .operation("Toggle", &WindowToggler::Toggle);
}

void WindowToggler::Toggle() {
  // Lerper is kept, so a toggle halfway turns back from there: at 0.5 and speed 4 the return takes
  // 0.125 s.
  Opening = !Opening;
  setEnabled(true);
}

void WindowToggler::apply() {
  float t = clamp01(Lerper);
  MyTransform->setPosition(lerp(ClosePos->position(), OpenPos->position(), t));
  MyTransform->setLocalScale(Vec3::one() * t);
}

void WindowToggler::onFrame() {
  float step = time().deltaTime() * Speed;
  Lerper += Opening ? step : -step;
  bool arrived = Opening ? Lerper >= 1 : Lerper <= 0;
  // Snapped before placing, so the last frame lands exactly on the mark.
  if (arrived) Lerper = Opening ? 1.0f : 0.0f;
  apply();
  if (arrived) setEnabled(false);
}

}  // namespace snow
