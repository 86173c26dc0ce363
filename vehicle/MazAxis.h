#pragma once
#include "platform/component_type.h"

namespace snow {

/// A linkage arm: faces its target and carries the fix point to it.
class MazAxis : public Component {
 public:
  Ref<Transform> Target, FixPoint;

  void onFrame() override;
  static void describe(ClassBuilder<MazAxis>& b) {
    b.field("Target", &MazAxis::Target, rule::required()).field("FixPoint", &MazAxis::FixPoint, rule::required());
  }
};

}  // namespace snow
