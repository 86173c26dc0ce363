/*
 * Keeps an index into a list of options and mirrors the chosen text into a caption label. A click
 * goes through setValue(), which clamps, stores, redraws the caption and only then runs the change
 * calls; setValueWithoutNotify() stops after the caption.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

namespace snow {

void Dropdown::describe(ClassBuilder<Dropdown>& b) {
  b.field("interactable", &Dropdown::interactable)
      .field("options", &Dropdown::options)
      .field("value", &Dropdown::value_)
      .field("captionText", &Dropdown::captionText)
      .field("onValueChanged", &Dropdown::onValueChanged)
      .operation("SetValue", &Dropdown::setValue);
}

void Dropdown::setValue(int v) {
  int n = static_cast<int>(options.size());
  v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  if (v == value_) return;
  value_ = v;
  refresh();
  onValueChanged.invoke(log(), std::to_string(v));
}

void Dropdown::setValueWithoutNotify(int v) {
  int n = static_cast<int>(options.size());
  value_ = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  refresh();
}

void Dropdown::onPointerClick(const PointerEventData&) {
  // An empty list must stop here, or the modulo below would divide by zero.
  if (!interactable || options.empty()) return;
  // Wraps past the end: with 3 options, value 2 gives (2 + 1) % 3 = 0.
  setValue((value_ + 1) % static_cast<int>(options.size()));
}

void Dropdown::refresh() {
  if (Text* t = captionText.get(); t && value_ >= 0 && value_ < static_cast<int>(options.size()))
    t->text = options[static_cast<std::size_t>(value_)];
}

}  // namespace snow
