/*
 * Turns a pointer position into a value in a range and shows it by moving the anchors of a fill
 * and a handle. Pointer input ends in setValue(), which refreshes both before the change calls
 * run.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"

namespace snow {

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
  // The bounds may be given in reverse, while std::clamp needs them in order.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works: from 10 to 0, value 7 gives -3 /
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
  // local.x counts from the pivot: at width 200 and pivot 0.5, local.x 50 gives (50 + 100) / 200 =
  // 0.75.
  float t = clamp01((local.x + rt->pivot().x * size.x) / size.x);
  setValue(minValue + (maxValue - minValue) * t);
}

void Slider::refresh() {
  float t = normalizedValue();
  if (RectTransform* f = fillRect.get()) f->setAnchors({0, 0}, {t, 1});
  if (RectTransform* h = handleRect.get()) h->setAnchors({t, 0}, {t, 1});
}

}  // namespace snow
