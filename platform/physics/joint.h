#pragma once
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"

namespace snow {

class Rigidbody;

/// Joins the Rigidbody of its object to `connectedBody` (or to the world when empty) at
/// `anchor` (m, in the object's space), from its first frame on. A trailer hitch is a ball
/// joint with limits: it turns about `axis` between the angles and tilts at most `tiltLimit`,
/// and with `enableCollision` the trailer's body meets the truck's beyond them. A body that leaves the world takes its
/// joints along; they are made again, from the poses of that moment, when it comes back.
class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor;
  /// Hinge axis in the object's space.
  Vec3 axis{1, 0, 0};
  bool useLimits = false;
  /// deg.
  float minAngle = 0, maxAngle = 0;
  /// deg, limited ball joints: bend about the two axes across `axis`.
  float tiltLimit = 0;
  /// The joined bodies collide with each other.
  bool enableCollision = false;

  template <class C>
  static void describeJoint(ClassBuilder<C>& b) {
    b.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("useLimits", &Joint::useLimits)
        .field("minAngle", &Joint::minAngle)
        .field("maxAngle", &Joint::maxAngle)
        .field("tiltLimit", &Joint::tiltLimit)
        .field("enableCollision", &Joint::enableCollision);
  }
  void onFirstFrame() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;
  /// Empty until the first frame, while inactive, or while either body is out of the world.
  JointId id() const { return id_; }

 protected:
  virtual JointType jointType() const = 0;

 private:
  friend class PhysicsScene;
  /// Joins the bodies as they stand now; false while one of them has no body.
  bool make();
  void unmake();
  JointId id_;
  bool wanted_ = false;  // its first frame has run: it is made whenever both bodies exist
  bool reported_ = false;
};

class FixedJoint : public Joint {
 public:
  static void describe(ClassBuilder<FixedJoint>& b) { describeJoint(b); }

 protected:
  JointType jointType() const override { return JointType::Fixed; }
};

class BallJoint : public Joint {
 public:
  static void describe(ClassBuilder<BallJoint>& b) { describeJoint(b); }

 protected:
  JointType jointType() const override { return JointType::Ball; }
};

class HingeJoint : public Joint {
 public:
  static void describe(ClassBuilder<HingeJoint>& b) { describeJoint(b); }

 protected:
  JointType jointType() const override { return JointType::Hinge; }
};

}  // namespace snow
