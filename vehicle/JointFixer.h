#pragma once
#include "platform/component_type.h"

namespace snow {

/// Keeps a jointed part's rest rotation: a part switched off and on returns to the rotation it
/// had when first activated.
class JointFixer : public Component {
 public:
  /// Euler degrees; (0, 0, 0) until first stored.
  Vec3 _angle;
  void onActivate() override;
  void onDeactivate() override;
  static void describe(ClassBuilder<JointFixer>& b) { b.field("_angle", &JointFixer::_angle); }
};

}  // namespace snow
