#pragma once
#include "platform/component_type.h"

namespace snow {

/// Keeps the winch's cable origin on the crane model as the vehicle moves, with the crane's hook
/// bone hanging at it.
class FixCraneOrigin : public Component {
 public:
  Ref<Transform> CranePos;

  static void describe(ClassBuilder<FixCraneOrigin>& b);
  void onFirstFrame() override;
  void onPhysicsStep() override;
};

}  // namespace snow
