/*
 * Checks the friction curve, the tyre solver and the spin of an airborne wheel as plain functions,
 * without a physics world. The tyre tests start from one shared loaded wheel, change the speeds,
 * masses or brake they need, and pass the wheel's present angular velocity separately; the forces
 * and the new angular velocity come back together. Signs matter: a force that opposes positive
 * motion is negative.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/wheel_model.h"

namespace snow::test {
namespace {

TEST(FrictionCurveTest, RisesToTheExtremumThenSettlesOnTheAsymptote) {
  // The last number scales the whole curve: the peak at slip 0.2 is 1.0 * 1.5 = 1.5, and from slip
  // 0.8 on it stays at 0.6 * 1.5 = 0.9.
  FrictionCurve c{0.2f, 1.0f, 0.8f, 0.6f, 1.5f};
  EXPECT_EQ(frictionCurveValue(c, 0), 0);
  EXPECT_NEAR(frictionCurveValue(c, 0.2f), 1.5f, 1e-6f);
  EXPECT_NEAR(frictionCurveValue(c, -0.2f), 1.5f, 1e-6f);
  EXPECT_NEAR(frictionCurveValue(c, 0.8f), 0.9f, 1e-6f);
  EXPECT_NEAR(frictionCurveValue(c, 5.0f), 0.9f, 1e-6f);
  float last = 0;
  for (int i = 1; i <= 20; ++i) {
    float v = frictionCurveValue(c, 0.01f * static_cast<float>(i));
    EXPECT_GT(v, last);
    last = v;
  }
  for (int i = 21; i <= 80; ++i) {
    float v = frictionCurveValue(c, 0.01f * static_cast<float>(i));
    EXPECT_LE(v, last + 1e-6f);
    last = v;
  }
}

TyreInput loadedWheel() {
  TyreInput in;
  in.normalLoad = 20000;
  in.forwardMass = 1000;
  in.sideMass = 1000;
  in.inertia = 7.5f;
  in.radius = 0.5f;
  return in;
}

TEST(TyreTest, AFreelyRollingWheelPassesNoForce) {
  TyreInput in = loadedWheel();
  in.forwardSpeed = 15;
  TyreOutput out = solveTyre(in, 30);  // 30 rad/s * 0.5 m = 15 m/s
  EXPECT_NEAR(out.forwardForce, 0, 1e-2f);
  EXPECT_NEAR(out.sideForce, 0, 1e-2f);
  EXPECT_NEAR(out.angularVelocity, 30, 1e-3f);
}

TEST(TyreTest, AHeldBrakeLocksTheWheelAndSlowsTheBody) {
  TyreInput in = loadedWheel();
  in.forwardSpeed = 10;
  in.brakeTorque = 50000;
  // 20 rad/s * 0.5 m matches the 10 m/s road speed, so the wheel starts out rolling and the brake
  // alone must lock it within this one call.
  TyreOutput out = solveTyre(in, 20);
  EXPECT_EQ(out.angularVelocity, 0);
  EXPECT_LT(out.forwardForce, 0);
  // A sliding tyre gives about its asymptote grip.
  EXPECT_NEAR(-out.forwardForce, 20000 * 0.75f, 20000 * 0.1f);
}

TEST(TyreTest, ForceNeverPushesTheContactPastRest) {
  // Stiff tyre, light share of the body, slow slide: one explicit step would overshoot.
  TyreInput in = loadedWheel();
  // At a grip of about 1, 20 kN on 50 kg is 400 m/s², enough to use up 0.05 m/s in roughly 0.1 ms.
  in.forwardMass = 50;
  in.sideMass = 50;
  in.sideSpeed = 0.05f;
  in.brakeTorque = 1e6f;
  in.forwardSpeed = 0.05f;
  TyreOutput out = solveTyre(in, 0);
  // Force times time over mass is the change in speed. It must oppose the slide without reversing
  // it.
  float dvSide = out.sideForce * in.dt / in.sideMass;
  float dvForward = out.forwardForce * in.dt / in.forwardMass;
  EXPECT_LT(dvSide, 0);
  EXPECT_GE(in.sideSpeed + dvSide, 0);
  EXPECT_LT(dvForward, 0);
  EXPECT_GE(in.forwardSpeed + dvForward, 0);
}

TEST(TyreTest, SpinningWheelLosesSideGrip) {
  TyreInput in = loadedWheel();
  in.forwardSpeed = 5;
  in.sideSpeed = 0.5f;
  // 10 rad/s matches 5 m/s, so here the tyre slips just sideways.
  float rolling = std::fabs(solveTyre(in, 10).sideForce);
  float spinning = std::fabs(solveTyre(in, 40).sideForce);  // wheel surface at 20 m/s
  EXPECT_LT(spinning, 0.8f * rolling);
}

TEST(TyreTest, WheelInTheAirSpinsUpAndBrakesToZero) {
  EXPECT_NEAR(spinFreeWheel(0, 100, 0, 10, 0.5f), 5, 1e-5f);
  // The brake could take off 1000 / 10 * 0.5 = 50 rad/s but stops at zero instead of turning the
  // wheel backwards. With 20 it takes off 1, leaving 4.
  EXPECT_EQ(spinFreeWheel(5, 0, 1000, 10, 0.5f), 0);
  EXPECT_EQ(spinFreeWheel(-5, 0, 1000, 10, 0.5f), 0);
  EXPECT_NEAR(spinFreeWheel(5, 0, 20, 10, 0.5f), 4, 1e-5f);
}

}  // namespace
}  // namespace snow::test
