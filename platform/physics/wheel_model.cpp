#include "platform/physics/wheel_model.h"

#include <algorithm>
#include <cmath>

namespace snow {
namespace {

// Below this the slip ratio would divide by almost nothing; the floor turns the tyre
// into a stiff damper at standstill, which the implicit step handles.
constexpr float kLowSpeed = 1.0f;  // m/s
// A tyre is calm (one substep) below this share of both extremum slips, with no more brake or
// drive than these shares of load × radius.
constexpr float kCalmShare = 0.5f, kCalmBrake = 0.05f, kCalmDrive = 0.3f;

float smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Grip per unit of slip (secant), finite at zero slip.
float gripPerSlip(const FrictionCurve& c, float slip) {
  if (slip > 1e-5f) return frictionCurveValue(c, slip) / slip;
  if (c.extremumSlip <= 0) return 0;
  return 2.0f * c.extremumValue * c.stiffness / c.extremumSlip;
}

}  // namespace

float frictionCurveValue(const FrictionCurve& c, float slip) {
  float s = std::fabs(slip);
  float v;
  if (c.extremumSlip <= 0) {
    v = s > 0 ? c.extremumValue : 0;
  } else if (s <= c.extremumSlip) {
    float t = s / c.extremumSlip;
    v = c.extremumValue * t * (2.0f - t);
  } else if (s < c.asymptoteSlip) {
    float t = (s - c.extremumSlip) / (c.asymptoteSlip - c.extremumSlip);
    v = c.extremumValue + (c.asymptoteValue - c.extremumValue) * smoothstep(t);
  } else {
    v = c.asymptoteValue;
  }
  return std::max(0.0f, v * c.stiffness);
}

TyreOutput solveTyre(const TyreInput& in, float angularVelocity) {
  TyreOutput out;
  int n = std::max(1, in.substeps);
  {
    // In the curves' linear part the implicit step is as good as exact: one substep does.
    float denom = std::max(std::fabs(in.forwardSpeed), kLowSpeed);
    float kappa = (angularVelocity * in.radius - in.forwardSpeed) / denom;
    float alpha = in.sideSpeed / denom;
    bool calm = std::fabs(kappa) < kCalmShare * in.forward.extremumSlip &&
                std::fabs(alpha) < kCalmShare * in.sideways.extremumSlip &&
                in.brakeTorque < kCalmBrake * in.normalLoad * in.radius &&
                std::fabs(in.motorTorque) < kCalmDrive * in.normalLoad * in.radius;
    if (calm) n = 1;
  }
  float h = in.dt / static_cast<float>(n);
  float r = in.radius;
  float inertia = std::max(in.inertia, 1e-4f);
  float mx = std::max(in.forwardMass, 1e-3f);
  float my = std::max(in.sideMass, 1e-3f);
  float load = std::max(0.0f, in.normalLoad) * std::max(0.0f, in.grip);
  float brake = std::max(0.0f, in.brakeTorque);
  float ex = std::max(in.forward.extremumSlip, 1e-4f);
  float ey = std::max(in.sideways.extremumSlip, 1e-4f);
  // How fast slip velocity responds to force: through the wheel's spin and the body's share.
  float k = r * r / inertia + 1.0f / mx;

  float om = angularVelocity;
  float vx = in.forwardSpeed;
  float vy = in.sideSpeed;
  float sumFx = 0, sumFy = 0;
  for (int i = 0; i < n; ++i) {
    float denom = std::max(std::fabs(vx), kLowSpeed);
    float alpha = vy / denom;
    // Grip per m/s of slip at a given slip ratio, sideways slip held. Combined slip: both
    // directions share one budget, so a spinning wheel loses side grip.
    auto coefficients = [&](float kappa, float& cx, float& cy) {
      float sx = kappa / ex, sy = alpha / ey;
      float sigma = std::sqrt(sx * sx + sy * sy);
      cx = load * gripPerSlip(in.forward, sigma * ex) / denom;
      cy = load * gripPerSlip(in.sideways, sigma * ey) / denom;
    };
    float slipVel = om * r - vx;
    float cx, cy;
    coefficients(slipVel / denom, cx, cy);
    if (i == 0) {
      // What the tyre does now, not where the step's own solve has taken it.
      float realDenom = std::max(std::fabs(in.forwardSpeed), kLowSpeed);
      out.forwardSlip = (om * r - in.forwardSpeed) / realDenom;
      out.sideSlip = in.sideSpeed / realDenom;
    }

    float vyNew = vy / (1.0f + h * cy / my);
    float fy = -cy * vyNew;

    // Implicit in the slip with the secant stiffness; where slip grows the secant
    // overstates the grip, so the force is capped by the curve at the new slip.
    auto freeSpin = [&](float torque, float& fx, float& omNew, float& vxNew) {
      float sNew = (slipVel + h * r * torque / inertia) / (1.0f + h * cx * k);
      fx = cx * sNew;
      float capX, capY;
      coefficients(sNew / denom, capX, capY);
      float cap = capX * std::fabs(sNew);
      if (std::fabs(fx) > cap) fx = std::copysign(cap, fx);
      omNew = om + h * (torque - fx * r) / inertia;
      vxNew = vx + h * (fx / mx + in.forwardAccel);
    };
    float fx, omNew, vxNew;
    if (brake > 0) {
      // Try the wheel held still: the contact then only slows the body's share, at the
      // grip of a locked wheel.
      float lx, ly;
      coefficients(-vx / denom, lx, ly);
      float vxLocked = (vx + h * in.forwardAccel) / (1.0f + h * lx / mx);
      float fxLocked = -lx * vxLocked;
      float needed = -om * inertia / h - in.motorTorque + fxLocked * r;
      if (std::fabs(needed) <= brake) {
        fx = fxLocked;
        omNew = 0;
        vxNew = vxLocked;
      } else {
        freeSpin(in.motorTorque + std::copysign(brake, needed), fx, omNew, vxNew);
      }
    } else {
      freeSpin(in.motorTorque, fx, omNew, vxNew);
    }
    om = omNew;
    vx = vxNew;
    vy = vyNew;
    sumFx += fx;
    sumFy += fy;
  }
  out.forwardForce = sumFx / static_cast<float>(n);
  out.sideForce = sumFy / static_cast<float>(n);
  out.angularVelocity = om;
  out.forwardSpeedAfter = vx;
  return out;
}

float spinFreeWheel(float angularVelocity, float motorTorque, float brakeTorque, float inertia, float dt) {
  float i = std::max(inertia, 1e-4f);
  float om = angularVelocity + dt * motorTorque / i;
  return moveTowards(om, 0.0f, dt * std::max(0.0f, brakeTorque) / i);
}

}  // namespace snow
