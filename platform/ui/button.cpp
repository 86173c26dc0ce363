#include "platform/ui/button.h"

namespace snow {

void Button::describe(ClassBuilder<Button>& b) {
  b.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Button::onPointerClick(const PointerEventData&) {
  if (interactable) onClick.invoke(log());
}

}  // namespace snow
