#include "platform/vehicle/vehicle_simulation.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/follow_camera.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {
namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kDriveEfficiency = 0.88f;  // gearbox and axles
constexpr float kShiftTime = 0.5f;         // s without drive while a heavy gearbox changes
constexpr float kRpmRise = 2200;           // rpm/s the engine can gain
constexpr float kRpmFall = 1600;           // rpm/s it sheds with the throttle off
// With the clutch slipping (pulling away) the engine holds about this share of the way from
// idle to its peak-torque speed: a diesel pulls away low, it is not revved.
constexpr float kLaunchShare = 0.75f;
// Torque share left at idle and at the maximum speed; above the maximum the fuel is cut
// over this many rpm.
constexpr float kIdleTorque = 0.6f, kTopTorque = 0.7f, kFuelCutRpm = 150;
// Engine drag with the throttle shut, as a share of the peak torque at full speed.
constexpr float kEngineBrake = 0.12f;
// The speed limiter starts cutting this far below the maximum (share of it).
constexpr float kLimiterBand = 0.04f;
constexpr float kReverseSoundSpeed = 0.2f;  // m/s backwards before the reversing alarm sounds
constexpr float kStillSpeed = 0.05f;        // m/s below which there is no air drag
// The steering box never turns slower than this, and back to the centre twice as fast as out:
// a tap at speed is over before it has turned the wheels far.
constexpr float kMinSteerRate = 3;  // deg/s
constexpr float kReturnRateFactor = 2;
// Between axles: a locked coupling pulls each axle's carrier to the common speed, taking back
// this share of the difference each step (1 would overshoot against the wheels' own spin).
constexpr float kLockShare = 0.5f;
// A limited-slip coupling sends at most this much more torque to the gripping side (torque
// bias ratio, typically 1.5-4).
constexpr float kLimitedSlipBias = 3.0f;
// Brakes follow each wheel's load within these multiples of its share of the weight.
constexpr float kLeastBrakeShare = 0.25f, kMostBrakeShare = 2.5f;
// A pose counts as safe when every wheel stands on something and the body is this upright; it
// is taken as the place to go back to once it has been safe for a second.
constexpr float kSafeUp = 0.8f;
constexpr float kSafeEvery = 1.0f;  // s
// A vehicle that keeps falling (content that cannot hold it) is reported once, then its further
// falls are counted and summed up at most this often, so the log never fills with them.
constexpr float kFallReportEvery = 10.0f;  // s
// Traction control (standard on heavy trucks): the drive never asks more of the driven wheels
// than this share of what their tyres can carry on the ground under them.
constexpr float kTractionShare = 0.92f;
// s: a longer brake delay is taken as this (a content slip, not a brake).
constexpr float kLongestBrakeDelay = 2.0f;

}  // namespace

void VehicleSimulation::setThrottle(float t) { throttleInput_ = std::isfinite(t) ? clamp01(t) : 0.0f; }
void VehicleSimulation::setBrake(float b) { brakeInput_ = std::isfinite(b) ? clamp01(b) : 0.0f; }
void VehicleSimulation::setSteering(float s) { steerInput_ = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f; }
void VehicleSimulation::setHandbrake(bool on) { handbrake_ = on; }

Rigidbody* VehicleSimulation::rigidbody() const {
  if (Rigidbody* b = body_.get()) return b;
  return sceneObject().getComponentInParent<Rigidbody>();
}

int VehicleSimulation::directionSign() const { return (direction > 0) - (direction < 0); }

float VehicleSimulation::gearRatio() const {
  if (directionSign() < 0) return reverseRatio;
  std::size_t n = gearRatios.size();
  std::size_t g = static_cast<std::size_t>(std::max(gear_, 1)) - 1;
  return n == 0 ? 1.0f : gearRatios[std::min(g, n - 1)];
}

float VehicleSimulation::fullTorque(float rpm) const {
  float torque = maxEngineTorque * torqueCurve(rpm);
  float omega = rpm * (2.0f * kPi / 60.0f);
  // Power is the limit above the torque peak (a diesel's flat torque, then its rated power).
  if (maxEnginePower > 0 && omega > 1 && rpm > peakTorqueRpm)
    torque = std::min(torque, maxEnginePower * 1000.0f / omega);
  return torque;
}

float VehicleSimulation::wheelbase() const {
  if (wheelbase_ > 0) return wheelbase_;
  float front = 0, rear = 0;
  int nf = 0, nr = 0;
  auto z = [&](const WheelCollider& w) { return transform().inverseTransformPoint(w.transform().position()).z; };
  for (const auto& w : frontWheels)
    if (w) front += z(*w), ++nf;
  for (const auto* group : {&rearWheels, &extraRearWheels})
    for (const auto& w : *group)
      if (w) rear += z(*w), ++nr;
  // The wheels keep their places on the body: measured once.
  wheelbase_ =
      nf == 0 || nr == 0 ? 3.5f : std::max(0.5f, front / static_cast<float>(nf) - rear / static_cast<float>(nr));
  return wheelbase_;
}

float VehicleSimulation::torqueCurve(float rpm) const {
  if (!(rpm > 0)) return 0;
  if (rpm <= peakTorqueRpm) {
    float span = peakTorqueRpm - idleRpm;
    if (span <= 0) return 1;
    float u = std::clamp((peakTorqueRpm - rpm) / span, 0.0f, 1.0f);
    return kIdleTorque + (1.0f - kIdleTorque) * (1.0f - u * u);
  }
  if (rpm <= maxEngineRpm) {
    float span = maxEngineRpm - peakTorqueRpm;
    float u = span > 0 ? (rpm - peakTorqueRpm) / span : 1.0f;
    return 1.0f - (1.0f - kTopTorque) * u * u;
  }
  return kTopTorque * clamp01(1.0f - (rpm - maxEngineRpm) / kFuelCutRpm);
}

void VehicleSimulation::reportNonFinite(const char* what) {
  if (warnedNonFinite_) return;
  warnedNonFinite_ = true;
  log().warning("VehicleSimulation on '" + sceneObject().path() + "': " + what +
                " is not a number (check maxSpeed, maxEngineRpm and the gear ratios); a safe value "
                "is used instead (reported once)");
}

float VehicleSimulation::finiteOr(float value, float fallback, const char* what) {
  if (std::isfinite(value)) return value;
  reportNonFinite(what);
  return fallback;
}

std::optional<float> VehicleSimulation::speedFraction() const {
  float f = speed_ / maxSpeed;
  if (!std::isfinite(f)) return std::nullopt;
  return std::max(0.0f, f);
}

float VehicleSimulation::steeringLimit() const {
  // Without a usable maximum speed every speed counts as the maximum: the narrow limit is the safe one.
  float t = clamp01(speedFraction().value_or(1.0f));
  float limit = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * t;
  // At speed, no more lock than a forgiving bend takes: v² tan(δ) / L = the lateral acceleration.
  float v = speed_ / kKmhPerMs;
  if (v > 1 && steerLateralAccel > 0) {
    float grip = std::atan(wheelbase() * steerLateralAccel / (v * v)) * kRad2Deg;
    limit = std::min(limit, std::max(grip, std::min(highSpeedSteerAngle, 1.0f)));
  }
  return std::isfinite(limit) ? std::max(0.0f, limit) : 0.0f;
}

void VehicleSimulation::onCreate() {
  body_ = sceneObject().getComponentInParent<Rigidbody>();
  if (Rigidbody* b = body_.get(); b && std::isfinite(b->mass) && b->mass > 0) ratedMass_ = b->mass;
  engineRunning_ = tankLevel > 0;
  engineRpm_ = engineRunning_ ? idleRpm : 0;
  lastDirection_ = directionSign();
  if (FollowCamera* cam = followCamera.get(); cam && !cam->target) cam->target = &transform();
}

void VehicleSimulation::refreshSpeed(Rigidbody& body) {
  Vec3 v = body.velocity();
  if (!v.isFinite()) {
    reportNonFinite("the body's velocity");
    v = {};
  }
  speed_ = v.length() * kKmhPerMs;
  forwardSpeed_ = dot(v, body.rotation() * Vec3::forward());
}

void VehicleSimulation::collectDrive() {
  axles_.clear();
  tractionTorque_ = 0;
  auto add = [&](const std::vector<Ref<WheelCollider>>& wheels, std::size_t count, bool front) {
    count = std::min(count, wheels.size());
    // Wheels come in pairs, left and right of one axle; an odd one is an axle of its own.
    for (std::size_t i = 0; i < count; i += 2) {
      Axle a;
      a.front = front;
      for (std::size_t k = i; k < std::min(i + 2, count); ++k)
        if (WheelCollider* w = wheels[k].get()) a.wheels[a.count++] = w;
      if (a.count > 0) axles_.push_back(a);
    }
  };
  std::size_t extra = !extraAxlesDriven ? 0 : onlyRear ? 2 : extraRearWheels.size();
  bool front = driveType == DriveType::Front || driveType == DriveType::AllWheel || driveType == DriveType::Biased;
  bool rear = driveType != DriveType::Front;
  if (front) add(frontWheels, frontWheels.size(), true);
  if (rear) {
    add(rearWheels, rearWheels.size(), false);
    add(extraRearWheels, extra, false);
  }
  locked_ = driveType == DriveType::AllWheel;
  float total = 0, frontLoad = 0, rearLoad = 0;
  for (Axle& a : axles_) {
    for (int k = 0; k < a.count; ++k) {
      const Seen& s = seen(a.wheels[k]);
      a.load += std::max(0.0f, s.load);
      tractionTorque_ += s.grip * std::max(0.0f, s.load) * a.wheels[k]->radius;
      a.omega += s.rpm * (2.0f * kPi / 60.0f);
      float r = a.wheels[k]->radius;
      a.inertia += 0.5f * std::max(a.wheels[k]->wheelMass, 1.0f) * r * r;
    }
    a.omega /= static_cast<float>(a.count);
    total += a.load;
    (a.front ? frontLoad : rearLoad) += a.load;
  }
  // Torque goes where the weight is: what a locked or limited-slip coupling does in steady
  // pulling, and what keeps the least-loaded axle from spinning away with it.
  for (Axle& a : axles_) {
    if (driveType == DriveType::Biased && frontLoad > 0 && rearLoad > 0) {
      float bias = clamp01(frontBias);
      a.share = a.front ? bias * a.load / frontLoad : (1.0f - bias) * a.load / rearLoad;
    } else {
      a.share = total > 0 ? a.load / total : 1.0f / static_cast<float>(axles_.size());
    }
  }
  shaftRpm_ = 0;
  for (const Axle& a : axles_) shaftRpm_ += a.share * a.omega * (60.0f / (2.0f * kPi));
}

void VehicleSimulation::distributeDrive(float shaftTorque) {
  if (axles_.empty()) return;
  float dt = time().fixedDeltaTime();
  float mean = 0;
  for (const Axle& a : axles_) mean += a.omega;
  mean /= static_cast<float>(axles_.size());
  // The coupling between axles: torque that pulls each carrier towards the common speed. Locked
  // it takes what it needs; limited-slip it moves at most the bias ratio's share.
  float cap = locked_ ? 1e30f
                      : std::fabs(shaftTorque) * (kLimitedSlipBias - 1.0f) / (kLimitedSlipBias + 1.0f) /
                            static_cast<float>(axles_.size());
  for (Axle& a : axles_) {
    float torque = shaftTorque * a.share;
    // Without drive the coupling rests, so a parked vehicle is left still and may sleep.
    if (axles_.size() > 1 && dt > 0 && shaftTorque != 0) {
      float coupling = -kLockShare * a.inertia / dt * (a.omega - mean);
      torque += std::clamp(coupling, -cap, cap);
    }
    // The open differential in the axle: the same torque to each side.
    for (int k = 0; k < a.count; ++k)
      a.wheels[k]->setMotorTorque(finiteOr(torque / static_cast<float>(a.count), 0, "drive torque"));
  }
}

void VehicleSimulation::changeGear(float roadRpm) {
  int n = static_cast<int>(gearRatios.size());
  float r = gearRatio();
  if (n < 2 || !(r > 0)) return;
  auto rpmIn = [&](int g) {
    int keep = gear_;
    gear_ = g;
    float rg = gearRatio();
    gear_ = keep;
    return roadRpm * rg / r;
  };
  int next = gear_;
  if (directionSign() < 0) return;
  if (gear_ < n && roadRpm > shiftUpRpm) {
    // Only when the next gear does not drop straight below the down-shift speed; a close-ratio
    // box skips gears while the engine would still land well inside its band.
    if (rpmIn(gear_ + 1) > shiftDownRpm) next = gear_ + 1;
    float landing = shiftDownRpm + 0.4f * (shiftUpRpm - shiftDownRpm);
    while (next < n && rpmIn(next + 1) > landing) ++next;
  } else if (gear_ > 1 && roadRpm < shiftDownRpm && directionSign() > 0) {
    // Down to the highest gear that brings the engine back above the down-shift speed, so a
    // truck braking to a stop does not work through every gear.
    int g = gear_ - 1;
    while (g > 1 && rpmIn(g) < shiftDownRpm) --g;
    if (rpmIn(g) < shiftUpRpm) next = g;
  }
  if (next == gear_) return;
  gear_ = next;
  shiftTimer_ = kShiftTime;
  if (AudioSource* s = gearSound.get()) s->play();
}

void VehicleSimulation::lookAtWheels() {
  seen_.clear();
  for (const auto* group : {&frontWheels, &rearWheels, &extraRearWheels, &trailerWheels})
    for (const Ref<WheelCollider>& ref : *group)
      if (const WheelCollider* w = ref.get()) {
        WheelState s = w->state();
        seen_.push_back({w, s.suspensionForce, s.grip, s.rpm, s.grounded});
      }
}

const VehicleSimulation::Seen& VehicleSimulation::seen(const WheelCollider* w) const {
  for (const Seen& s : seen_)
    if (s.wheel == w) return s;
  static const Seen kNone;
  return kNone;
}

bool VehicleSimulation::driven(const WheelCollider* w) const {
  for (const Axle& a : axles_)
    for (int k = 0; k < a.count; ++k)
      if (a.wheels[k] == w) return true;
  return false;
}

float VehicleSimulation::delayedPedal(float pedal, float dt) {
  float delay = std::isfinite(brakeDelay) ? std::clamp(brakeDelay, 0.0f, kLongestBrakeDelay) : 0.0f;
  std::size_t steps = dt > 0 ? static_cast<std::size_t>(std::lround(delay / dt)) : 0;
  if (steps == 0) {
    pedalLine_.clear();
    return pedal;
  }
  if (pedalLine_.size() != steps) {
    // A new delay (or step) starts from the pedal as it is: no braking out of the past.
    pedalLine_.assign(steps, pedal);
    pedalHead_ = 0;
  }
  float felt = pedalLine_[pedalHead_];
  pedalLine_[pedalHead_] = pedal;
  pedalHead_ = (pedalHead_ + 1) % steps;
  return felt;
}

void VehicleSimulation::applyBrakes() {
  float pedal = finiteOr(brakePressure_ * brakeTorque, 0, "brake torque");
  float parking = canControl && handbrake_ ? finiteOr(handbrakeTorque, 0, "handbrake torque") : 0.0f;
  float rolling = std::isfinite(rollingResistance) ? std::max(0.0f, rollingResistance) : 0.0f;
  Rigidbody* body = body_.get();
  std::size_t own = frontWheels.size() + rearWheels.size() + extraRearWheels.size();
  // The load a wheel carries when the vehicle as built stands level: the torques are given for
  // it, so a loaded truck's brakes press harder (load-sensing valves), up to kMostBrakeShare.
  float rated = ratedMass_ > 0 ? ratedMass_ : body ? body->mass : 0.0f;
  float shareLoad = body && own > 0 ? rated * 9.81f / static_cast<float>(own) : 0.0f;
  for (const auto* group : {&frontWheels, &rearWheels, &extraRearWheels, &trailerWheels})
    for (const Ref<WheelCollider>& ref : *group)
      if (WheelCollider* w = ref.get()) {
        float load = std::max(0.0f, seen(w).load);
        float share = shareLoad > 0 ? std::clamp(load / shareLoad, kLeastBrakeShare, kMostBrakeShare) : 1.0f;
        // Rolling resistance works at each wheel like a light brake on its load: it holds a
        // parked truck on level ground and is gone when the wheel is off the ground.
        float resist = finiteOr(rolling * load * w->radius, 0, "rolling resistance");
        // A trailer's wheels keep the torque its own set-up gives them; the driven ones get
        // theirs from the drive.
        if (group != &trailerWheels && !driven(w)) w->setMotorTorque(0);
        w->setBrakeTorque(std::max(pedal, parking) * share + resist);
      }
}

void VehicleSimulation::steer(float dt) {
  float limit = steeringLimit();
  float target = canControl ? steerInput_ * limit : 0.0f;
  // The box turns slower as the limit narrows, so full lock takes about as long at any speed.
  float rate = std::max(kMinSteerRate, steerRate * (maxSteerAngle > 0 ? limit / maxSteerAngle : 1.0f));
  bool returning = std::fabs(target) < std::fabs(steerAngle_) || target * steerAngle_ < 0;
  if (returning) rate *= kReturnRateFactor;
  steerAngle_ = finiteOr(moveTowards(steerAngle_, target, rate * dt), 0, "steer angle");
  for (const Ref<WheelCollider>& ref : frontWheels)
    if (WheelCollider* w = ref.get()) w->setSteerAngle(steerAngle_);
}

void VehicleSimulation::noteEmptyTank() {
  if (engineRunning_) {
    tankNoted_ = false;
    return;
  }
  bool tried = canControl && throttleInput_ > 0 && directionSign() != 0;
  if (!tried || tankNoted_) return;
  tankNoted_ = true;
  std::string detail = emptyTankDetail();
  log().warning("VehicleSimulation on '" + sceneObject().path() + "': the tank is empty" +
                (detail.empty() ? "" : " (" + detail + ")") + ": the engine is off and the vehicle cannot drive");
}

void VehicleSimulation::watchFall(Rigidbody& body) {
  if (!rigFound_) {
    rigFound_ = true;
    rig_ = {&body};
    // Whatever hangs on the vehicle by a joint (a trailer, a second trailer on that) goes back with it.
    for (std::size_t i = 0; i < rig_.size(); ++i)
      for (Joint* j : scene().findAll<Joint>())
        if (j->connectedBody.get() == rig_[i])
          if (Rigidbody* other = j->getComponent<Rigidbody>();
              other && std::find(rig_.begin(), rig_.end(), other) == rig_.end())
            rig_.push_back(other);
  }
  Vec3 p = body.position();
  if (recoveries_ > 0) sinceFallReport_ += time().fixedDeltaTime();
  if (p.y < recoverBelow) {
    ++recoveries_;
    std::string where = safe_.empty() ? "where it started" : "where it last stood safely";
    if (safe_.empty()) safe_ = candidate_;
    if (recoveries_ == 1) {
      log().warning("VehicleSimulation on '" + sceneObject().path() + "': fell below the world (y " + formatFloat(p.y) +
                    " m, under " + formatFloat(recoverBelow) + " m); put back " + where);
      sinceFallReport_ = 0;
    } else {
      ++unreportedFalls_;
    }
    for (const Pose& s : safe_) {
      s.body->setPosition(s.position + Vec3{0, 0.3f, 0});
      s.body->setRotation(s.rotation);
      s.body->setVelocity({});
      s.body->setAngularVelocity({});
    }
    candidate_.clear();
    safeTimer_ = 0;
  }
  if (unreportedFalls_ > 0 && sinceFallReport_ >= kFallReportEvery) reportFalls();
  if (p.y < recoverBelow) return;
  bool grounded = true;
  for (const auto* group : {&frontWheels, &rearWheels, &extraRearWheels})
    for (const Ref<WheelCollider>& w : *group)
      if (w && !seen(w.get()).grounded) grounded = false;
  if (!grounded || (body.rotation() * Vec3::up()).y < kSafeUp) {
    safeTimer_ = 0;
    return;
  }
  safeTimer_ += time().fixedDeltaTime();
  if (candidate_.empty() || safeTimer_ >= kSafeEvery) {
    // The pose a second old becomes the safe one: the newest may be the edge it went over.
    if (!candidate_.empty()) safe_ = candidate_;
    candidate_.clear();
    for (Rigidbody* b : rig_) candidate_.push_back({b, b->position(), b->rotation()});
    if (safe_.empty()) safe_ = candidate_;
    safeTimer_ = 0;
  }
}

void VehicleSimulation::applyDrag(Rigidbody& body) {
  Vec3 v = body.velocity();
  // Standing still there is no drag to speak of, and a force would keep the body from sleeping.
  if (v.lengthSquared() < kStillSpeed * kStillSpeed) return;
  Vec3 force = v * (-airDrag * v.length());
  if (force.isFinite()) body.addForce(force);
  else reportNonFinite("the air drag");
}

void VehicleSimulation::onPhysicsStep() {
  if (!body_) body_ = sceneObject().getComponentInParent<Rigidbody>();
  Rigidbody* body = body_.get();
  if (!body) {
    if (!warnedNoBody_) log().warning("VehicleSimulation on '" + sceneObject().path() + "' has no Rigidbody to drive");
    warnedNoBody_ = true;
    return;
  }
  float dt = time().fixedDeltaTime();
  refreshSpeed(*body);
  int dir = directionSign();
  if (dir != lastDirection_) {
    // Each direction starts from its first gear.
    gear_ = 1;
    shiftTimer_ = 0;
    lastDirection_ = dir;
  }
  engineRunning_ = tankLevel > 0;
  throttleApplied_ = canControl && engineRunning_ ? throttleInput_ : 0.0f;
  brakeApplied_ = canControl ? brakeInput_ : 1.0f;
  // Without a driver the vehicle is held as parked, at once.
  brakePressure_ = delayedPedal(brakeInput_, dt);
  if (!canControl) brakePressure_ = 1;
  if (!(ratedMass_ > 0) && std::isfinite(body->mass) && body->mass > 0) ratedMass_ = body->mass;
  float fraction = speedFraction().value_or(1.0f);
  if (!speedFraction()) reportNonFinite("speed over maxSpeed");

  lookAtWheels();
  collectDrive();
  float radius = 0;
  int counted = 0;
  for (const Axle& a : axles_)
    for (int k = 0; k < a.count; ++k) radius += a.wheels[k]->radius, ++counted;
  if (counted > 0) radius /= static_cast<float>(counted);
  float shaftRpm = finiteOr(shaftRpm_, 0, "wheel rpm");

  if (shiftTimer_ > 0) {
    shiftTimer_ -= dt;
  } else if (dir != 0 && radius > 0) {
    // Gears follow the road speed, not the wheels: spinning on snow is no reason to shift up,
    // and rolling back down a slope counts as slow.
    float roadRpm = forwardSpeed_ * static_cast<float>(dir) / radius * (60.0f / (2.0f * kPi));
    changeGear(finiteOr(roadRpm * gearRatio() * finalDrive, 0, "engine speed from the road"));
  }
  float ratio = gearRatio() * finalDrive;
  bool clutchIn = dir != 0 && shiftTimer_ <= 0;
  // The wheels turn the engine only through an engaged gear, in the gear's own sense: the
  // gearbox's input is its output shaft times the ratio.
  float coupled = finiteOr(shaftRpm * ratio * static_cast<float>(dir), 0, "engine speed from the wheels");

  float target = 0;
  if (engineRunning_) {
    float launch = idleRpm + kLaunchShare * (std::max(peakTorqueRpm, idleRpm) - idleRpm);
    if (dir == 0) target = idleRpm + throttleApplied_ * (maxEngineRpm - idleRpm);
    else if (!clutchIn) target = std::max(idleRpm, coupled);
    else target = std::max(idleRpm + throttleApplied_ * (launch - idleRpm), coupled);
  }
  engineRpm_ = moveTowards(engineRpm_, target, (target > engineRpm_ ? kRpmRise : kRpmFall) * dt);
  engineRpm_ = std::max(0.0f, finiteOr(engineRpm_, engineRunning_ ? idleRpm : 0.0f, "engine rpm"));

  float engineTorque = 0;
  if (engineRunning_ && clutchIn) {
    // The limiter cuts the throttle over the last few km/h in the direction of travel.
    float along = forwardSpeed_ * static_cast<float>(dir) >= 0 ? fraction : 0.0f;
    float limiter = clamp01((1.0f - along) / kLimiterBand);
    // Through an engaged clutch the engine turns as fast as the shaft makes it at once: axles
    // spinning up on snow run it into the fuel cut now, not when the smoothed speed catches up.
    float rpm = std::max(engineRpm_, coupled);
    engineTorque = fullTorque(rpm) * throttleApplied_ * limiter;
    float span = maxEngineRpm - idleRpm;
    if (span > 0 && coupled > idleRpm)
      engineTorque -= kEngineBrake * maxEngineTorque * (1.0f - throttleApplied_) * clamp01((coupled - idleRpm) / span);
  }
  float wheelTorque = engineTorque * ratio * kDriveEfficiency;
  if (wheelTorque > 0) wheelTorque = std::min(wheelTorque, kTractionShare * tractionTorque_);
  float shaftTorque = finiteOr(wheelTorque * static_cast<float>(dir), 0, "drive torque");
  applyBrakes();
  distributeDrive(shaftTorque);
  steer(dt);
  applyDrag(*body);
  noteEmptyTank();
  watchFall(*body);
}

void VehicleSimulation::updateSounds() {
  if (AudioSource* s = engineSound.get()) {
    // Runs on while the engine dies away, then falls silent.
    bool audible = engineRunning_ || engineRpm_ > 0.3f * idleRpm;
    if (audible && !s->isPlaying()) s->play();
    if (!audible && s->isPlaying()) s->stop();
    float pitch = finiteOr(0.6f + 1.4f * engineRpm_ / maxEngineRpm, 1, "engine sound pitch");
    s->pitch = std::clamp(pitch, 0.1f, 3.0f);
    // An engine under load roars; one spinning free at the same speed only hums.
    float load =
        finiteOr(0.45f + 0.4f * throttleApplied_ + 0.15f * engineRpm_ / maxEngineRpm, 0.5f, "engine sound volume");
    s->volume = std::clamp(load, 0.0f, 1.0f);
  }
  auto loopWhile = [](AudioSource& s, bool on) {
    if (on && !s.isPlaying()) s.play();
    if (!on && s.isPlaying()) s.stop();
  };
  if (AudioSource* s = reverseSound.get()) loopWhile(*s, directionSign() < 0 && forwardSpeed_ < -kReverseSoundSpeed);
  float rolling = std::isfinite(forwardSpeed_) ? std::fabs(forwardSpeed_) : 0.0f;  // m/s
  if (AudioSource* s = brakeSound.get()) {
    // Heard when the brakes bite: an air brake some time after the pedal.
    float bite = clamp01(brakePressure_) * std::min(1.0f, rolling / 8);
    loopWhile(*s, bite > 0.05f);
    s->volume = bite;
  }
  if (AudioSource* s = tyreSound.get()) {
    bool grounded = false;
    for (const auto* group : {&frontWheels, &rearWheels, &extraRearWheels})
      for (const Ref<WheelCollider>& w : *group) grounded = grounded || (w.get() && w->isGrounded());
    loopWhile(*s, grounded && rolling > 0.5f);
    s->volume = std::min(1.0f, rolling / 15);
    s->pitch = 0.8f + std::min(0.6f, rolling / 40);
  }
}

void VehicleSimulation::reportFalls() {
  log().warning("VehicleSimulation on '" + sceneObject().path() + "': fell below the world " +
                std::to_string(unreportedFalls_) + " more times in the last " + formatFloat(sinceFallReport_) + " s (" +
                std::to_string(recoveries_) + " in all); put back each time");
  unreportedFalls_ = 0;
  sinceFallReport_ = 0;
}

void VehicleSimulation::onDestroyed() {
  if (unreportedFalls_ > 0) reportFalls();
}

void VehicleSimulation::onFrame() { updateSounds(); }

void VehicleSimulation::onCollision(const Collision& c) {
  if (!(c.relativeSpeed >= minCollisionForce)) return;
  if (onHardCollision) onHardCollision(c);
}

}  // namespace snow
