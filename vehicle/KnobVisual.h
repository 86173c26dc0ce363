#pragma once
#include "platform/component_type.h"

namespace snow {

/// The knob the player sees: trails the logical knob softly.
class KnobVisual : public Component {
 public:
  Ref<Transform> Knob;
  void onFrame() override;
  static void describe(ClassBuilder<KnobVisual>& b) { b.field("Knob", &KnobVisual::Knob, rule::required()); }
};

}  // namespace snow
