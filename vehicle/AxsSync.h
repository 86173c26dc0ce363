#pragma once
#include "platform/component_type.h"

namespace snow {

/// A linkage that aims at where its target ended the frame.
class AxsSync : public Component {
 public:
  Ref<Transform> Target;
  void onAfterFrame() override;
  static void describe(ClassBuilder<AxsSync>& b) { b.field("Target", &AxsSync::Target, rule::required()); }
};

}  // namespace snow
