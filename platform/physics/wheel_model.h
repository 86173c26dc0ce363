#pragma once
// Our tyre model, free of any physics library: the world casts the ray and applies the
// forces, this works out what the contact patch and the wheel's spin do in one step.
#include "platform/physics/physics_types.h"

namespace snow {

/// Grip of `curve` at |slip|, stiffness included.
float frictionCurveValue(const FrictionCurve& curve, float slip);

struct TyreInput {
  float dt = 0.02f;  ///< s
  int substeps = 8;
  float normalLoad = 0;    ///< N
  float grip = 1;          ///< ground friction: scales both curves
  float forwardSpeed = 0;  ///< m/s, contact patch over the ground along the wheel's heading
  float sideSpeed = 0;     ///< m/s, along the wheel's right
  /// m/s² the contact patch gains along the heading from everything but this tyre (gravity on a
  /// slope, a trailer's pull), so the spin the tyre settles on matches the ground it will meet.
  float forwardAccel = 0;
  float forwardMass = 1;  ///< kg the contact patch moves along the heading (its share of the body)
  float sideMass = 1;     ///< kg, sideways
  float radius = 0.5f;    ///< m
  float inertia = 1;      ///< kg·m², spin
  float motorTorque = 0;  ///< N·m, positive drives forward
  float brakeTorque = 0;  ///< N·m, at least 0
  FrictionCurve forward, sideways;
};

struct TyreOutput {
  float forwardForce = 0;     ///< N on the body along the heading, mean over the step
  float sideForce = 0;        ///< N on the body along the wheel's right
  float angularVelocity = 0;  ///< rad/s after the step
  float forwardSlip = 0;
  float sideSlip = 0;
  float forwardSpeedAfter = 0;  ///< m/s the contact patch is expected to move at after the step
};

/// One step of a wheel touching the ground, starting from `angularVelocity` (rad/s).
/// Each substep is solved implicitly in the slip, so a stiff tyre on a light wheel stays
/// stable at 0.02 s and never pushes the contact past rest; a brake that can hold the wheel
/// locks it exactly at zero spin.
TyreOutput solveTyre(const TyreInput& in, float angularVelocity);

/// Spin of a wheel in the air after `dt`: motor torque accelerates it, the brake slows it to 0.
float spinFreeWheel(float angularVelocity, float motorTorque, float brakeTorque, float inertia, float dt);

}  // namespace snow
