/*
 * Implements interface controls that hold a value and report its changes. In the toggle, slider
 * and dropdown, user input goes through the same setter as the bound operation: it returns early
 * if nothing changed, otherwise stores the value, refreshes the visuals and calls the listeners
 * with the value as text. The WithoutNotify setters store and refresh but call no listener.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"

namespace snow {

void Button::describe(ClassBuilder<Button>& b) {
  b.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Button::onPointerClick(const PointerEventData&) {
  if (interactable) onClick.invoke(log());
}

// --- Toggle ----------------------------------------------------------------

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
  // Refreshed before the call, so listeners find the new value and graphic in place.
  refresh();
  onValueChanged.invoke(log(), on ? "true" : "false");
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  // Runs even when the value is unchanged, which brings the graphic back in line with it.
  refresh();
}

void Toggle::onPointerClick(const PointerEventData&) {
  if (interactable) setIsOn(!isOn_);
}

void Toggle::refresh() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

// --- Slider ----------------------------------------------------------------

void Slider::describe(ClassBuilder<Slider>& b) {
  b.field("interactable", &Slider::interactable)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("value", &Slider::value_)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged)
      .operation("SetValue", &Slider::setValue);
}

float Slider::clampValue(float v) const {
  // The limits may be given in either order, but std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits work: from 10 to 0, the value 7 gives -3 /
  // -10 = 0.3.
  return maxValue == minValue ? 0 : clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::setValue(float v) {
  v = clampValue(v);
  if (v == value_) return;
  value_ = v;
  refresh();
  onValueChanged.invoke(log(), formatFloat(v));
}

void Slider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
  refresh();
}

void Slider::setFromPointer(Vec2 screen) {
  if (!interactable) return;
  RectTransform* rt = sceneObject().rectTransform();
  if (!rt) return;
  Vec3 local = rt->inverseTransformPoint({screen.x, screen.y, 0});
  Vec2 size = rt->size();
  if (size.x <= 0) return;
  // Local x is measured from the pivot, so the pivot's share of the width is added to count from
  // the left edge. Width 200, pivot 0.5 and x -50 give 50 / 200 = 0.25, which is 2.5 on a 0 to 10
  // slider before any rounding.
  float t = clamp01((local.x + rt->pivot().x * size.x) / size.x);
  setValue(minValue + (maxValue - minValue) * t);
}

void Slider::refresh() {
  float t = normalizedValue();
  // The fill stretches from its parent's left edge to the fraction t. The handle has both x
  // anchors at t, so it moves along while its width stays its own size delta.
  if (RectTransform* f = fillRect.get()) f->setAnchors({0, 0}, {t, 1});
  if (RectTransform* h = handleRect.get()) h->setAnchors({t, 0}, {t, 1});
}

// --- Dropdown --------------------------------------------------------------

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
  // With no options the upper limit would be -1, below the lower one, which std::clamp does not
  // allow.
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
  if (!interactable || options.empty()) return;
  // Steps to the next option and wraps: with three options, 2 leads to (2 + 1) % 3 = 0. A single
  // option leads back to itself, so no listener is called.
  setValue((value_ + 1) % static_cast<int>(options.size()));
}

void Dropdown::refresh() {
  // An index outside the options, as with an empty list, leaves the caption's old text.
  if (Text* t = captionText.get(); t && value_ >= 0 && value_ < static_cast<int>(options.size()))
    t->text = options[static_cast<std::size_t>(value_)];
}

// --- EventTrigger ------------------------------------------------------------

void EventTrigger::describe(ClassBuilder<EventTrigger>& b) {
  b.field("pointerDown", &EventTrigger::pointerDown)
      .field("pointerUp", &EventTrigger::pointerUp)
      .field("pointerClick", &EventTrigger::pointerClick)
      .field("beginDrag", &EventTrigger::beginDrag)
      .field("drag", &EventTrigger::drag)
      .field("endDrag", &EventTrigger::endDrag);
}

}  // namespace snow
