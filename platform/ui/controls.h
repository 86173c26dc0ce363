#pragma once
// Controls that take the pointer: buttons, toggles, sliders, dropdowns and event triggers.
// Setting a toggle, slider or dropdown from code runs its change calls when the value changes.
#include <string>
#include <vector>

#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/graphics.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  CallList onClick;
  unsigned pointerKinds() const override { return Click | Down | Up; }
  void onPointerClick(const PointerEventData&) override;
  static void describe(ClassBuilder<Button>& b);
};

class Toggle : public Component, public PointerHandler {
 public:
  bool interactable = true;
  /// Shown while on.
  Ref<Graphic> graphic;
  CallList onValueChanged;
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  /// Sets the value without running the change calls.
  void setIsOnWithoutNotify(bool on);
  unsigned pointerKinds() const override { return Click | Down | Up; }
  void onPointerClick(const PointerEventData&) override;
  void onActivate() override { refresh(); }
  static void describe(ClassBuilder<Toggle>& b);

 private:
  void refresh();
  bool isOn_ = false;
};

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

/// A choice among text options. A tap steps to the next option; code sets any.
class Dropdown : public Component, public PointerHandler {
 public:
  bool interactable = true;
  std::vector<std::string> options;
  Ref<Text> captionText;
  CallList onValueChanged;
  int value() const { return value_; }
  void setValue(int v);
  void setValueWithoutNotify(int v);
  unsigned pointerKinds() const override { return Click | Down | Up; }
  void onPointerClick(const PointerEventData&) override;
  void onActivate() override { refresh(); }
  static void describe(ClassBuilder<Dropdown>& b);

 private:
  void refresh();
  int value_ = 0;
};

/// Binds pointer events of its object to operations in the content.
class EventTrigger : public Component, public PointerHandler {
 public:
  CallList pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag;
  unsigned pointerKinds() const override { return Down | Up | Click | Drag; }
  void onPointerDown(const PointerEventData&) override { pointerDown.invoke(log()); }
  void onPointerUp(const PointerEventData&) override { pointerUp.invoke(log()); }
  void onPointerClick(const PointerEventData&) override { pointerClick.invoke(log()); }
  void onBeginDrag(const PointerEventData&) override { beginDrag.invoke(log()); }
  void onDrag(const PointerEventData&) override { drag.invoke(log()); }
  void onEndDrag(const PointerEventData&) override { endDrag.invoke(log()); }
  static void describe(ClassBuilder<EventTrigger>& b);
};

}  // namespace snow
