#pragma once
#include "platform/component_type.h"

namespace snow {

/// An animation's last event closes its object.
class SelfClose : public Component {
 public:
  void CloseMe();
  static void describe(ClassBuilder<SelfClose>& b) { b.operation("CloseMe", &SelfClose::CloseMe); }
};

}  // namespace snow
