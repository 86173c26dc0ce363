#pragma once
#include "platform/component_type.h"

namespace snow {

class Rigidbody;

/// Removes a share of a body's motion every physics step.
class FrictionJoint3D : public Component {
 public:
  /// Fraction of velocity removed per physics step.
  float Friction = 0;
  void onCreate() override;
  void onPhysicsStep() override;
  static void describe(ClassBuilder<FrictionJoint3D>& b) { b.field("Friction", &FrictionJoint3D::Friction); }

 private:
  Ref<Rigidbody> body_;
};

}  // namespace snow
