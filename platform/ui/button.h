#pragma once
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// Calls its bound operations when tapped.
class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  CallList onClick;
  unsigned pointerKinds() const override { return Click | Down | Up; }
  void onPointerClick(const PointerEventData&) override;
  static void describe(ClassBuilder<Button>& b);
};

}  // namespace snow
