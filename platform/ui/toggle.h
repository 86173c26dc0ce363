#pragma once
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// An on/off switch; a tap flips it.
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

}  // namespace snow
