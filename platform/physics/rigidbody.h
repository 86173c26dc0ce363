#pragma once
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"

namespace snow {

class PhysicsScene;

/// A simulated body. Colliders on its object and on children without a body of their own
/// make up its shape. After each physics step its transform follows the body; a transform
/// moved by code between steps teleports the body. While inactive it is out of the world
/// (nothing moves or hits it); active again, it starts afresh where its transform is.
/// Fields set by code take effect at the next physics step; the setters act at once.
class Rigidbody : public Component {
 public:
  /// kg.
  float mass = 1;
  bool isKinematic = false;
  bool useGravity = true;
  /// All three rotation axes frozen.
  bool freezeRotation = false;
  /// 1/s.
  float drag = 0;
  float angularDrag = 0.05f;
  /// m, body space; (0,0,0) with `automaticCenterOfMass` means derived from the colliders.
  Vec3 centerOfMassField;
  bool automaticCenterOfMass = true;

  static void describe(ClassBuilder<Rigidbody>& b);
  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;

  /// m/s.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// rad/s.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 v);
  Vec3 position() const;
  Quat rotation() const;
  /// Teleports the body and its transform.
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  /// Moves a kinematic body during the next step.
  void movePosition(Vec3 p);
  void setMass(float kg);
  void setKinematic(bool kinematic);
  void setUseGravity(bool use);
  void setFreezeRotation(bool freeze);
  /// m, body space.
  Vec3 centerOfMass() const;
  void setCenterOfMass(Vec3 local);
  Vec3 worldCenterOfMass() const;
  /// N, for the next step.
  void addForce(Vec3 force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint);
  void addTorque(Vec3 torque);
  void addImpulse(Vec3 impulse);
  /// m/s of the body's material at a world point.
  Vec3 pointVelocity(Vec3 worldPoint) const;

  /// Empty while inactive.
  BodyId id() const { return id_; }
  bool hasBody() const { return id_.valid(); }
  PhysicsScene& physicsScene() const;

 private:
  friend class PhysicsScene;
  // Field values as last handed to the world, to notice fields set by code.
  struct Applied {
    float mass = 0, drag = 0, angularDrag = 0;
    bool isKinematic = false, useGravity = false, freezeRotation = false, automaticCenterOfMass = false;
    Vec3 centerOfMass;
  };
  BodyId id_;
  Applied applied_;
  // The pose the transform had after the last sync: anything else was moved by code.
  Vec3 seenPosition_;
  Quat seenRotation_;
  bool hasKinematicTarget_ = false;
  Vec3 kinematicTarget_;
  // m, from the origin to the far side of its farthest collider (for waking it).
  float reach_ = 0;
  // World poses before and after the last step, for drawing between them.
  Pose drawFrom_, drawTo_;
  bool stepped_ = false;
};

}  // namespace snow
