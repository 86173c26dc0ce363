#pragma once
#include "platform/component_type.h"
#include "platform/physics/body_link.h"
#include "platform/physics/physics_types.h"

namespace snow {

class PhysicsWorld;
class Rigidbody;

/// Joins the Rigidbody of its object to `connectedBody` (or to the world when empty) at
/// `anchor` (m, in the object's space), from its first frame on. A trailer hitch is a ball
/// joint with limits: it turns about `axis` between the angles and tilts at most `tiltLimit`,
/// and with `enableCollision` the trailer's body meets the truck's beyond them. A body that leaves the world takes its
/// joints along; they are made again, from the poses of that moment, when it comes back.
/// Each class names its kind in the world's registry of joint kinds.
class Joint : public Component, public BodyLink {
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
  /// N: pulled harder than this in a step, the joint breaks for good (0: never).
  float breakForce = 0;

  template <class C>
  static void describeJoint(ClassBuilder<C>& b) {
    b.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("useLimits", &Joint::useLimits)
        .field("minAngle", &Joint::minAngle)
        .field("maxAngle", &Joint::maxAngle)
        .field("tiltLimit", &Joint::tiltLimit)
        .field("enableCollision", &Joint::enableCollision)
        .field("breakForce", &Joint::breakForce)
        .value("broken", [](const C& j) { return j.broken(); });
  }
  void onFirstFrame() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;
  /// Empty until the first frame, while inactive, or while either body is out of the world.
  JointId id() const { return id_; }
  /// N, world: what the joint put on its own body in the last physics step.
  Vec3 currentForce() const;
  /// Broken by a pull beyond `breakForce`; it holds nothing until it is made again.
  bool broken() const;

  bool linkBodies() override;
  void bodyLeft() override;

 protected:
  /// The kind's name in the world's registry (joint_kind::).
  virtual const char* jointKind() const = 0;
  /// Kind-specific parts of the description, in world space.
  virtual void describeTo(JointDesc&) const {}
  PhysicsWorld* world() const;

 private:
  void unmake();
  JointId id_;
  bool wanted_ = false;  // its first frame has run: it is made whenever both bodies exist
  bool reported_ = false;
};

class FixedJoint : public Joint {
 public:
  static void describe(ClassBuilder<FixedJoint>& b) { describeJoint(b); }

 protected:
  const char* jointKind() const override { return joint_kind::kFixed; }
};

class BallJoint : public Joint {
 public:
  static void describe(ClassBuilder<BallJoint>& b) { describeJoint(b); }

 protected:
  const char* jointKind() const override { return joint_kind::kBall; }
};

class HingeJoint : public Joint {
 public:
  static void describe(ClassBuilder<HingeJoint>& b) { describeJoint(b); }

 protected:
  const char* jointKind() const override { return joint_kind::kHinge; }
};

/// Holds a point of its body at `restLength` from `connectedAnchor` on the connected body (or
/// in the world): a rod, or with `slack` a cable that only pulls. Code changes `restLength`
/// while it runs; it takes effect at the next physics step.
class DistanceJoint : public Joint {
 public:
  /// m, in the connected body's space (the world's without one).
  Vec3 connectedAnchor;
  /// m; below 0 at the first frame: the distance the points have then.
  float restLength = -1;
  bool slack = false;
  /// N it pulls with at most (0: no limit); beyond it it stretches.
  float maxForce = 0;

  static void describe(ClassBuilder<DistanceJoint>& b) {
    describeJoint(b);
    b.field("connectedAnchor", &DistanceJoint::connectedAnchor)
        .field("restLength", &DistanceJoint::restLength)
        .field("slack", &DistanceJoint::slack)
        .field("maxForce", &DistanceJoint::maxForce)
        .value("length", [](const DistanceJoint& j) { return j.length(); });
  }
  void onPhysicsStep() override;
  /// m between the two points now (0 while not made).
  float length() const;

 protected:
  const char* jointKind() const override { return joint_kind::kDistance; }
  void describeTo(JointDesc& d) const override;

 private:
  float applied_ = -1;
};

}  // namespace snow
