#pragma once
#include <string>
#include <vector>

#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/text.h"

namespace snow {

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

}  // namespace snow
