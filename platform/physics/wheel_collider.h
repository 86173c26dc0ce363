#pragma once
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/transform_stamp.h"

namespace snow {

class Rigidbody;

/// A wheel on the nearest Rigidbody on its object or above. Its transform is the top of the
/// suspension; the wheel hangs along the body's down axis. Torques and steering reach the
/// world at once; set-up fields set by code at the next physics step.
class WheelCollider : public Component {
 public:
  /// m.
  float radius = 0.5f;
  /// m of travel.
  float suspensionDistance = 0.3f;
  /// kg.
  float wheelMass = 60;
  /// N/m and N·s/m.
  float spring = 120000;
  float damper = 12000;
  /// Slip curves: extremum slip/value, asymptote slip/value, stiffness.
  float forwardStiffness = 1;
  float sidewaysStiffness = 1;

  static void describe(ClassBuilder<WheelCollider>& b);
  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;

  /// N·m; positive drives forward.
  float motorTorque() const { return motorTorque_; }
  void setMotorTorque(float t);
  /// N·m, at least 0.
  float brakeTorque() const { return brakeTorque_; }
  void setBrakeTorque(float t);
  /// deg; positive turns right.
  float steerAngle() const { return steerAngle_; }
  void setSteerAngle(float deg);

  /// What the wheel did in the last physics step.
  WheelState state() const;
  float rpm() const { return state().rpm; }
  bool isGrounded() const { return state().grounded; }
  /// World centre and rotation of the wheel, for its model.
  void worldPose(Vec3& position, Quat& rotation) const;

  Rigidbody* attachedRigidbody() const;
  /// Empty while inactive or without a Rigidbody above it.
  WheelId id() const { return id_; }

 private:
  friend class PhysicsScene;
  // Set-up fields as last handed to the world, to notice fields set by code.
  struct Applied {
    float radius = 0, suspensionDistance = 0, wheelMass = 0, spring = 0, damper = 0;
    float forwardStiffness = 0, sidewaysStiffness = 0;
    Vec3 position;  // body space
  };
  TransformStamp placed_;  // what `applied_.position` was worked out from
  WheelId id_;
  Rigidbody* owner_ = nullptr;
  bool registered_ = false;
  Applied applied_;
  float motorTorque_ = 0, brakeTorque_ = 0, steerAngle_ = 0;
};

}  // namespace snow
