#pragma once
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// A value within a range, set by pressing or dragging along it.
class Slider : public Component, public PointerHandler {
 public:
  bool interactable = true;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  /// Stretched from the left to the value.
  Ref<RectTransform> fillRect;
  /// Placed at the value.
  Ref<RectTransform> handleRect;
  CallList onValueChanged;
  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  /// 0 to 1 along the range.
  float normalizedValue() const;
  unsigned pointerKinds() const override { return Down | Up | Drag; }
  void onPointerDown(const PointerEventData& e) override { setFromPointer(e.position); }
  void onDrag(const PointerEventData& e) override { setFromPointer(e.position); }
  void onActivate() override { refresh(); }
  static void describe(ClassBuilder<Slider>& b);

 private:
  float clampValue(float v) const;
  void setFromPointer(Vec2 screen);
  void refresh();
  float value_ = 0;
};

}  // namespace snow
