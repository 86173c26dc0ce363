/*
 * Turns pointer events into a state, and that state into a tint. The down, up, enter and exit
 * handlers only set held_ and over_; state() derives the state from those flags and interactable,
 * and onAfterFrame moves the graphic's tint towards the matching colour. A click runs onClick
 * separately and does not consult the flags.
 */
#include "platform/ui/button.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/ui_sounds.h"

namespace snow {

void Button::describe(ClassBuilder<Button>& b) {
  b.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("targetGraphic", &Button::targetGraphic)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("fadeDuration", &Button::fadeDuration)
      .field("shortcut", &Button::shortcut)
      .check([](const Button& button, std::vector<FieldProblem>& problems) {
        if (!button.shortcut.empty() && !button.engine().input().findAction(button.shortcut))
          problems.push_back({"shortcut", "no input action named \"" + button.shortcut + "\""});
      })
      .value("state", [](const Button& button) {
        // Indexed by the enum's value, so these names must keep the order in which State declares
        // its members.
        static const char* const kNames[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
        return std::string(kNames[static_cast<int>(button.state())]);
      });
}

Button::State Button::state() const {
  if (!interactable) return State::Disabled;
  // Both flags are needed: dragging off a held button shows Normal, and coming back shows Pressed
  // again, because held_ stays set meanwhile.
  if (held_ && over_) return State::Pressed;
  if (over_) return State::Highlighted;
  return State::Normal;
}

Graphic* Button::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return sceneObject().getComponent<Graphic>();
}

Color Button::stateColor() const {
  switch (state()) {
    case State::Normal: return normalColor;
    case State::Highlighted: return highlightedColor;
    case State::Pressed: return pressedColor;
    case State::Disabled: return disabledColor;
  }
  return normalColor;
}

void Button::onPointerClick(const PointerEventData&) {
  if (!interactable) return;
  // Before the calls: one of them may leave the scene, and the tap belongs to this one.
  if (UiSounds* sounds = UiSounds::above(sceneObject())) sounds->Tap();
  onClick.invoke(log());
}

// Sets over_ as well, so a press with no enter event before it still shows as Pressed.
void Button::onPointerDown(const PointerEventData&) { held_ = over_ = true; }

void Button::onPointerUp(const PointerEventData&) { held_ = false; }

void Button::onPointerEnter(const PointerEventData&) { over_ = true; }

void Button::onPointerExit(const PointerEventData&) { over_ = false; }

// Takes the state's tint at once, so a button that appears does not fade in from an old one.
void Button::onActivate() {
  if (Graphic* g = graphic()) g->tint = stateColor();
}

void Button::onDeactivate() {
  // A button hidden while held comes back unpressed.
  held_ = over_ = false;
  if (Graphic* g = graphic()) g->tint = stateColor();
}

void Button::onAfterFrame() {
  Graphic* g = graphic();
  if (!g) return;
  Color want = stateColor();
  if (g->tint == want) return;
  // A new target restarts the blend from the tint now on show, so a state change in the middle of
  // a fade does not jump.
  if (!(fadeTo_ == want)) {
    fadeFrom_ = g->tint;
    fadeTo_ = want;
    fadeDone_ = 0;
  }
  // Real time: a paused game's buttons still answer.
  float dt = time().unscaledDeltaTime();
  // With a fadeDuration of 0.08 and a frame of 0.02 s, each frame adds 0.25, so the blend takes
  // about four frames. A zero, negative or non-finite duration gives 1 and never reaches the
  // division.
  fadeDone_ = fadeDuration > 0 && std::isfinite(fadeDuration) ? fadeDone_ + dt / fadeDuration : 1.0f;
  g->tint = fadeDone_ >= 1 ? want : lerp(fadeFrom_, want, fadeDone_);
}

}  // namespace snow
