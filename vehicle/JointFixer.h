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

/// Removes a share of a body's motion every physics step.
class FrictionJoint3D : public Component {
 public:
  /// Fraction of velocity removed per physics step.
  float Friction = 0;
  void onCreate() override;
  void onPhysicsStep() override;
  static void describe(ClassBuilder<FrictionJoint3D>& b) { b.field("Friction", &FrictionJoint3D::Friction); }

 private:
  Ref<class Rigidbody> body_;
};

}  // namespace snow
