/*
 * Flips a boolean on a click and shows it by enabling or disabling a linked graphic. Setting the
 * value it already has does nothing; otherwise the graphic is refreshed before the change calls
 * run.
 */
#include "platform/ui/toggle.h"

namespace snow {

void Toggle::describe(ClassBuilder<Toggle>& b) {
  b.field("interactable", &Toggle::interactable)
      .field("isOn", &Toggle::isOn_)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .operation("SetIsOn", &Toggle::setIsOn);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  refresh();
  onValueChanged.invoke(log(), on ? "true" : "false");
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  refresh();
}

void Toggle::onPointerClick(const PointerEventData&) {
  if (interactable) setIsOn(!isOn_);
}

void Toggle::refresh() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

}  // namespace snow
