#include "platform/vehicle/vehicle_simulation.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/physics/physics_events.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/follow_camera.h"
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
constexpr float kSteerRate = 60;            // deg/s the steering box turns the wheels at most
constexpr float kReverseSoundSpeed = 0.2f;  // m/s backwards before the reversing alarm sounds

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
  std::size_t n = gearRatios.size();
  std::size_t g = static_cast<std::size_t>(std::max(gear_, 1)) - 1;
  float forward = n == 0 ? 1.0f : gearRatios[std::min(g, n - 1)];
  if (directionSign() >= 0) return forward;
  // Reverse gears step up from the reverse ratio as the forward ones step from first gear.
  float first = n == 0 ? 1.0f : gearRatios[0];
  return first > 0 ? reverseRatio * forward / first : reverseRatio;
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
  return std::isfinite(limit) ? limit : 0.0f;
}

void VehicleSimulation::onCreate() {
  body_ = sceneObject().getComponentInParent<Rigidbody>();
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
  drive_.clear();
  auto add = [&](const std::vector<Ref<WheelCollider>>& wheels, std::size_t count) {
    for (std::size_t i = 0; i < std::min(count, wheels.size()); ++i)
      if (WheelCollider* w = wheels[i].get()) drive_.push_back({w, 1});
  };
  std::size_t extra = !extraAxlesDriven ? 0 : onlyRear ? 2 : extraRearWheels.size();
  auto addRear = [&] {
    add(rearWheels, rearWheels.size());
    add(extraRearWheels, extra);
  };
  switch (driveType) {
    case DriveType::Front: add(frontWheels, frontWheels.size()); break;
    case DriveType::Rear: addRear(); break;
    case DriveType::AllWheel:
      add(frontWheels, frontWheels.size());
      addRear();
      break;
    case DriveType::Biased: {
      add(frontWheels, frontWheels.size());
      std::size_t nf = drive_.size();
      addRear();
      std::size_t nr = drive_.size() - nf;
      // Each axle group shares its part among its own wheels; a group without wheels leaves
      // its part to the other.
      if (nf == 0 || nr == 0) break;
      float bias = clamp01(frontBias);
      for (std::size_t i = 0; i < drive_.size(); ++i)
        drive_[i].share = i < nf ? bias / static_cast<float>(nf) : (1.0f - bias) / static_cast<float>(nr);
      return;
    }
  }
  for (WheelShare& w : drive_) w.share = 1.0f / static_cast<float>(drive_.size());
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
  if (gear_ < n && roadRpm > shiftUpRpm) {
    // Only when the next gear does not drop straight below the down-shift speed.
    if (rpmIn(gear_ + 1) > shiftDownRpm) next = gear_ + 1;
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

void VehicleSimulation::applyWheels(float wheelTorque, float dt) {
  float brake = finiteOr(brakeApplied_ * brakeTorque, 0, "brake torque");
  float handbrake = canControl && handbrake_ ? finiteOr(handbrakeTorque, 0, "handbrake torque") : 0.0f;
  // Rolling resistance works at each wheel like a light brake on its load: it holds a parked
  // truck on level ground (a force on the body would have to fade out at standstill) and it
  // is gone when the wheel is off the ground.
  float rolling = std::isfinite(rollingResistance) ? std::max(0.0f, rollingResistance) : 0.0f;
  for (const auto* group : {&frontWheels, &rearWheels, &extraRearWheels}) {
    bool rear = group != &frontWheels;
    for (const Ref<WheelCollider>& ref : *group)
      if (WheelCollider* w = ref.get()) {
        float load = std::max(0.0f, w->state().suspensionForce);
        float resist = finiteOr(rolling * load * w->radius, 0, "rolling resistance");
        w->setMotorTorque(0);
        w->setBrakeTorque(brake + (rear ? handbrake : 0.0f) + resist);
      }
  }
  for (const WheelShare& s : drive_) s.wheel->setMotorTorque(wheelTorque * s.share);

  float target = canControl ? steerInput_ * steeringLimit() : 0.0f;
  steerAngle_ = finiteOr(moveTowards(steerAngle_, target, kSteerRate * dt), 0, "steer angle");
  for (const Ref<WheelCollider>& ref : frontWheels)
    if (WheelCollider* w = ref.get()) w->setSteerAngle(steerAngle_);
}

void VehicleSimulation::applyDrag(Rigidbody& body) {
  Vec3 v = body.velocity();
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
  float fraction = speedFraction().value_or(1.0f);
  if (!speedFraction()) reportNonFinite("speed over maxSpeed");

  collectDrive();
  float wheelRpm = 0, radius = 0;
  for (const WheelShare& s : drive_) {
    wheelRpm += s.wheel->rpm();
    radius += s.wheel->radius;
  }
  if (!drive_.empty()) {
    wheelRpm /= static_cast<float>(drive_.size());
    radius /= static_cast<float>(drive_.size());
  }
  wheelRpm = finiteOr(wheelRpm, 0, "wheel rpm");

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
  // The wheels turn the engine only through an engaged gear, in the gear's own sense.
  float coupled = finiteOr(wheelRpm * ratio * static_cast<float>(dir), 0, "engine speed from the wheels");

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
    // Through an engaged clutch the engine turns as fast as the wheels make it at once: wheels
    // spinning up on snow run it into the fuel cut now, not when the smoothed speed catches up.
    float rpm = std::max(engineRpm_, coupled);
    engineTorque = maxEngineTorque * torqueCurve(rpm) * throttleApplied_ * limiter;
    float span = maxEngineRpm - idleRpm;
    if (span > 0 && coupled > idleRpm)
      engineTorque -= kEngineBrake * maxEngineTorque * (1.0f - throttleApplied_) * clamp01((coupled - idleRpm) / span);
  }
  float wheelTorque = finiteOr(engineTorque * ratio * kDriveEfficiency * static_cast<float>(dir), 0, "drive torque");
  applyWheels(wheelTorque, dt);
  applyDrag(*body);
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
    float bite = clamp01(brakeApplied_) * std::min(1.0f, rolling / 8);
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

void VehicleSimulation::onFrame() { updateSounds(); }

void VehicleSimulation::onCollision(const Collision& c) {
  if (!(c.relativeSpeed >= minCollisionForce)) return;
  if (onHardCollision) onHardCollision(c);
}

}  // namespace snow
