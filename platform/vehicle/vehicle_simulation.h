#pragma once
// The heavy-vehicle simulation under every drivable vehicle: engine, gearbox, a truck's
// drivetrain (an open differential in each axle; between axles locked with all axles driven,
// limited-slip otherwise), brakes that follow the wheels' loads, speed-sensitive steering,
// resistance, fall recovery, sounds and the inputs of the touch driving controls.
// Numbered gears are its own business; the game chooses the direction and the driven axles.
// The game's VehicleController derives from it and adds fuel, trip counters and cargo.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The referenced classes are complete here: describeSimulation, instantiated by every derived
// class, makes the content's reference slots for them.
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/follow_camera.h"

namespace snow {

class Rigidbody;
struct Collision;

enum class DriveType { Front, Rear, AllWheel, Biased };
enum class SteeringMode { TouchButtons, SteeringWheel, Tilt };

class VehicleSimulation : public Component {
 public:
  // Set-up, from the content.
  /// Front axle wheels (steered).
  std::vector<Ref<WheelCollider>> frontWheels;
  /// Rear axle wheels.
  std::vector<Ref<WheelCollider>> rearWheels;
  /// Further rear axles, in order from the front; driven only while `extraAxlesDriven`.
  std::vector<Ref<WheelCollider>> extraRearWheels;
  /// Wheels of a towed trailer: braked with the vehicle's foot and parking brakes.
  std::vector<Ref<WheelCollider>> trailerWheels;
  /// rpm.
  float idleRpm = 700;
  float maxEngineRpm = 2600;
  /// rpm at which the torque curve peaks.
  float peakTorqueRpm = 1400;
  /// N·m at the peak.
  float maxEngineTorque = 800;
  /// kW: above the torque peak the engine gives at most this power.
  float maxEnginePower = 200;
  /// Forward gear ratios, first gear first (each smaller than the one before).
  std::vector<float> gearRatios{6.5f, 4.2f, 2.8f, 1.9f, 1.35f, 1.0f};
  /// The one reverse gear: reversing never shifts, so the engine's governor sets its top speed.
  float reverseRatio = 6.0f;
  float finalDrive = 4.1f;
  /// Shift up above, down below (rpm).
  float shiftUpRpm = 2200;
  float shiftDownRpm = 1100;
  /// N·m at full pedal on a wheel carrying its share of the vehicle's weight; each wheel gets
  /// this in proportion to the load it carries, trailer wheels included (load-sensing brakes).
  float brakeTorque = 9000;
  /// N·m the parking brake holds with, shared the same way, on every wheel.
  float handbrakeTorque = 12000;
  /// s from the pedal to the brake force, both ways: an air brake's lag (about 0.45 s); 0 for
  /// hydraulic brakes, whose lag is taken as part of the driver's.
  float brakeDelay = 0;
  /// deg at standstill, narrowing to `highSpeedSteerAngle` at `maxSpeed`, and never more than
  /// what turns the vehicle at `steerLateralAccel` at the speed it goes.
  float maxSteerAngle = 35;
  float highSpeedSteerAngle = 8;
  /// m/s²: the steady cornering that full lock asks for at speed (a forgiving share of the grip).
  float steerLateralAccel = 4;
  /// deg/s the steering box turns the wheels at standstill; slower as the limit narrows.
  float steerRate = 60;
  /// km/h.
  float maxSpeed = 90;
  /// Rolling resistance coefficient (of the weight) and air drag (N per (m/s)²).
  float rollingResistance = 0.012f;
  float airDrag = 4.0f;
  /// Share of the torque sent to the front axle with the biased drive type.
  float frontBias = 0.35f;
  /// Collisions at lower relative speed (m/s) are ignored.
  float minCollisionForce = 2.0f;
  /// m, world height: a vehicle that falls below it is put back where it last stood safely.
  float recoverBelow = -50;
  Ref<AudioSource> engineSound;
  Ref<AudioSource> reverseSound;
  Ref<AudioSource> gearSound;
  /// Loops while the brakes bite on a rolling vehicle, louder with pedal and speed.
  Ref<AudioSource> brakeSound;
  /// Loops while the wheels roll on the ground, louder and higher with speed.
  Ref<AudioSource> tyreSound;
  Ref<FollowCamera> followCamera;

  // State the game sets and reads.
  /// Fuel units in the tank; at 0 or less there is no throttle and the engine stops.
  float tankLevel = 100;
  /// 1 forward, 0 neutral, -1 reverse: multiplies the drive torque.
  int direction = 0;
  DriveType driveType = DriveType::Rear;
  bool extraAxlesDriven = false;
  /// With `extraAxlesDriven`, only the first two extra wheels get torque.
  bool onlyRear = false;
  SteeringMode steeringMode = SteeringMode::TouchButtons;
  /// The driver may drive (off while walking).
  bool canControl = true;

  // Inputs from the touch driving controls (or keys).
  /// 0..1.
  void setThrottle(float t);
  /// 0..1.
  void setBrake(float b);
  /// -1 (left) .. 1 (right).
  void setSteering(float s);
  void setHandbrake(bool on);

  // What the simulation reports.
  /// km/h, the body's speed, refreshed each physics step.
  float speed() const { return speed_; }
  /// m/s along the body's heading, refreshed each physics step; negative while rolling backwards.
  float forwardSpeed() const { return forwardSpeed_; }
  /// rpm.
  float engineRpm() const { return engineRpm_; }
  /// 0..1 as applied (0 without fuel or control).
  float throttleInput() const { return throttleApplied_; }
  /// 0..1 as applied (1 without control).
  float brakeInput() const { return brakeApplied_; }
  /// 0..1 of full braking the brakes give now: the pedal `brakeDelay` ago (1 without control).
  float brakePressure() const { return brakePressure_; }
  /// -1..1 as given by the controls (before the control flag and the limit).
  float steeringInput() const { return steerInput_; }
  bool handbrakeInput() const { return handbrake_; }
  /// deg: the steering limit at the current speed.
  float steeringLimit() const;
  /// deg: the front wheels' steer angle.
  float frontSteerAngle() const { return steerAngle_; }
  /// 1-based numbered gear within the direction (always 1 in reverse).
  int gear() const { return gear_; }
  /// rpm of the gearbox's output shaft (the axles' mean, weighted by the load they carry).
  float shaftRpm() const { return shaftRpm_; }
  /// Times the vehicle was put back after falling below `recoverBelow`.
  int recoveries() const { return recoveries_; }
  bool engineRunning() const { return engineRunning_; }
  Rigidbody* rigidbody() const;
  /// Called for every collision the simulation does not ignore (the game keeps its crash rule here).
  std::function<void(const Collision&)> onHardCollision;

  /// Declares the set-up and state fields and the reported values; derived classes call it.
  template <class C>
  static void describeSimulation(ClassBuilder<C>& b);
  static void describe(ClassBuilder<VehicleSimulation>& b) { describeSimulation(b); }

  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onDestroyed() override;
  void onCollision(const Collision& c) override;

 private:
  /// -1, 0 or 1 from `direction`.
  int directionSign() const;
  /// Ratio of the current gear in the current direction, final drive excluded.
  float gearRatio() const;
  /// Engine torque share (0..1) at `rpm`.
  float torqueCurve(float rpm) const;
  /// `value` when finite, else `fallback`, logging the first time any value was not.
  float finiteOr(float value, float fallback, const char* what);
  void reportNonFinite(const char* what);
  /// Fills axles_ with the driven axles; their shares follow the loads they carry.
  void collectDrive();
  /// Splits `shaftTorque` over the driven axles and, inside each, equally over its wheels.
  void distributeDrive(float shaftTorque);
  /// The pedal as the brakes feel it after `brakeDelay` (0..1).
  float delayedPedal(float pedal, float dt);
  /// Brakes every wheel in proportion to its load.
  void applyBrakes();
  /// Whether `w` is on one of this step's driven axles.
  bool driven(const WheelCollider* w) const;
  /// What each wheel did in the last world step, read once per physics step.
  struct Seen {
    const WheelCollider* wheel = nullptr;
    float load = 0;  // N
    float grip = 0;
    float rpm = 0;
    bool grounded = false;
  };
  void lookAtWheels();
  const Seen& seen(const WheelCollider* w) const;
  void steer(float dt);
  /// Engine torque (N·m) at `rpm` and full throttle: the torque curve under the power limit.
  float fullTorque(float rpm) const;
  /// Keeps the last safe poses of the vehicle and whatever it tows; puts them back after a fall.
  void watchFall(Rigidbody& body);
  void reportFalls();
  /// The empty tank is said once each time a drive is tried with it.
  void noteEmptyTank();
  /// Said after "the tank is empty" (the game names its save key).
  virtual std::string emptyTankDetail() const { return {}; }
  /// m between the front axle and the mean of the rear ones, from the wheels' places.
  float wheelbase() const;
  /// Speed over the maximum speed; nullopt when that is not a number (no maximum speed).
  std::optional<float> speedFraction() const;
  void refreshSpeed(Rigidbody& body);
  /// Shifts on the engine speed the road speed gives in this gear (rpm; negative rolling the other way).
  void changeGear(float roadRpm);

  void applyDrag(Rigidbody& body);
  void updateSounds();

  float speed_ = 0, forwardSpeed_ = 0, engineRpm_ = 0;
  float throttleInput_ = 0, throttleApplied_ = 0, brakeInput_ = 0, brakeApplied_ = 0, steerInput_ = 0;
  float steerAngle_ = 0;
  float brakePressure_ = 0;
  std::vector<float> pedalLine_;  // the pedal over the last `brakeDelay`, oldest at pedalHead_
  std::size_t pedalHead_ = 0;
  float ratedMass_ = 0;  // kg the body had as built: the brakes' loads are given for it
  bool handbrake_ = false, engineRunning_ = true;
  int gear_ = 1, lastDirection_ = 0;
  float shaftRpm_ = 0;
  int recoveries_ = 0;
  int unreportedFalls_ = 0;    // falls since the last line about them
  float sinceFallReport_ = 0;  // s since that line
  bool tankNoted_ = false;
  /// s the clutch stays open for the gear change under way.
  float shiftTimer_ = 0;
  bool warnedNonFinite_ = false, warnedNoBody_ = false;
  Ref<Rigidbody> body_;
  struct Axle {
    WheelCollider* wheels[2] = {nullptr, nullptr};
    int count = 0;
    bool front = false;
    float load = 0;     // N on its wheels
    float omega = 0;    // rad/s, its differential's carrier
    float share = 0;    // of the shaft torque, the shares summing to 1
    float inertia = 0;  // kg·m², its wheels' spin
  };
  std::vector<Axle> axles_;
  std::vector<Seen> seen_;
  bool locked_ = false;          // between axles
  float tractionTorque_ = 0;     // N·m the driven tyres can carry at their best grip
  mutable float wheelbase_ = 0;  // m, once measured
  struct Pose {
    Rigidbody* body;
    Vec3 position;
    Quat rotation;
  };
  std::vector<Rigidbody*> rig_;  // own body first, then what is jointed to it
  std::vector<Pose> safe_, candidate_;
  float safeTimer_ = 0;
  bool rigFound_ = false;
};

template <class C>
void VehicleSimulation::describeSimulation(ClassBuilder<C>& b) {
  b.field("frontWheels", &VehicleSimulation::frontWheels)
      .field("rearWheels", &VehicleSimulation::rearWheels)
      .field("extraRearWheels", &VehicleSimulation::extraRearWheels)
      .field("trailerWheels", &VehicleSimulation::trailerWheels)
      .field("idleRpm", &VehicleSimulation::idleRpm)
      .field("maxEngineRpm", &VehicleSimulation::maxEngineRpm)
      .field("peakTorqueRpm", &VehicleSimulation::peakTorqueRpm)
      .field("maxEngineTorque", &VehicleSimulation::maxEngineTorque)
      .field("maxEnginePower", &VehicleSimulation::maxEnginePower)
      .field("gearRatios", &VehicleSimulation::gearRatios)
      .field("reverseRatio", &VehicleSimulation::reverseRatio)
      .field("finalDrive", &VehicleSimulation::finalDrive)
      .field("shiftUpRpm", &VehicleSimulation::shiftUpRpm)
      .field("shiftDownRpm", &VehicleSimulation::shiftDownRpm)
      .field("brakeTorque", &VehicleSimulation::brakeTorque)
      .field("handbrakeTorque", &VehicleSimulation::handbrakeTorque)
      .field("brakeDelay", &VehicleSimulation::brakeDelay)
      .field("maxSteerAngle", &VehicleSimulation::maxSteerAngle)
      .field("highSpeedSteerAngle", &VehicleSimulation::highSpeedSteerAngle)
      .field("steerLateralAccel", &VehicleSimulation::steerLateralAccel)
      .field("steerRate", &VehicleSimulation::steerRate)
      .field("maxSpeed", &VehicleSimulation::maxSpeed)
      .field("rollingResistance", &VehicleSimulation::rollingResistance)
      .field("airDrag", &VehicleSimulation::airDrag)
      .field("frontBias", &VehicleSimulation::frontBias)
      .field("minCollisionForce", &VehicleSimulation::minCollisionForce)
      .field("recoverBelow", &VehicleSimulation::recoverBelow)
      .field("engineSound", &VehicleSimulation::engineSound)
      .field("reverseSound", &VehicleSimulation::reverseSound)
      .field("gearSound", &VehicleSimulation::gearSound)
      .field("brakeSound", &VehicleSimulation::brakeSound)
      .field("tyreSound", &VehicleSimulation::tyreSound)
      .field("followCamera", &VehicleSimulation::followCamera)
      .field("tankLevel", &VehicleSimulation::tankLevel)
      .field("direction", &VehicleSimulation::direction)
      .field("driveType", &VehicleSimulation::driveType, {"Front", "Rear", "AllWheel", "Biased"})
      .field("extraAxlesDriven", &VehicleSimulation::extraAxlesDriven)
      .field("onlyRear", &VehicleSimulation::onlyRear)
      .field("steeringMode", &VehicleSimulation::steeringMode, {"TouchButtons", "SteeringWheel", "Tilt"})
      .field("canControl", &VehicleSimulation::canControl)
      .value("speed", [](const VehicleSimulation& v) { return v.speed(); })
      .value("engineRpm", [](const VehicleSimulation& v) { return v.engineRpm(); })
      .value("throttleInput", [](const VehicleSimulation& v) { return v.throttleInput(); })
      .value("brakeInput", [](const VehicleSimulation& v) { return v.brakeInput(); })
      .value("brakePressure", [](const VehicleSimulation& v) { return v.brakePressure(); })
      .value("steeringLimit", [](const VehicleSimulation& v) { return v.steeringLimit(); })
      .value("frontSteerAngle", [](const VehicleSimulation& v) { return v.frontSteerAngle(); })
      .value("gear", [](const VehicleSimulation& v) { return v.gear(); })
      .value("shaftRpm", [](const VehicleSimulation& v) { return v.shaftRpm(); })
      .value("recoveries", [](const VehicleSimulation& v) { return v.recoveries(); })
      .value("engineRunning", [](const VehicleSimulation& v) { return v.engineRunning(); })
      .value("steeringInput", [](const VehicleSimulation& v) { return v.steeringInput(); })
      .value("handbrakeInput", [](const VehicleSimulation& v) { return v.handbrakeInput(); });
}

}  // namespace snow
