#include "vehicle/ShiftKnob.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/time.h"
#include "platform/ui/ui_events.h"
#include "vehicle/CarUIPool.h"
#include "vehicle/VehicleController.h"

namespace snow {

namespace {
// Indices into _clips.
enum Clip { ClipGate = 0, ClipEngage = 1, ClipNearMiss = 2 };

using K = InputSource::Kind;
// SDL's stick axes grow downwards; the game's grow upwards, like the screen's.
constexpr InputSource kKnobX[] = {{K::GamepadAxis, "rightx", 1}};
constexpr InputSource kKnobY[] = {{K::GamepadAxis, "righty", -1}};
constexpr InputSource kForward[] = {{K::Key, "1", 1}, {K::GamepadButton, "dpup", 1}};
constexpr InputSource kForwardRear[] = {{K::Key, "2", 1}, {K::GamepadButton, "dpleft", 1}};
constexpr InputSource kNeutral[] = {{K::Key, "N", 1}, {K::GamepadButton, "dpright", 1}};
constexpr InputSource kReverse[] = {{K::Key, "R", 1}, {K::GamepadButton, "dpdown", 1}};
constexpr InputAction kKnob[] = {
    {"xKnob", "move the gear knob across the gate", kKnobX, InputContext::Driving},
    {"yKnob", "move the gear knob up or down a column", kKnobY, InputContext::Driving},
    {"KnobForward", "gear: forward, every axle driven (stopped)", kForward, InputContext::Driving},
    {"KnobForwardRear", "gear: forward, rear axle only (stopped)", kForwardRear, InputContext::Driving},
    {"KnobNeutral", "gear: neutral (stopped)", kNeutral, InputContext::Driving},
    {"KnobReverse", "gear: reverse, every axle driven (stopped)", kReverse, InputContext::Driving},
};
// The gear keys, in the order of gearKeysHeld_.
constexpr std::array<std::string_view, 4> kGearKeys = {"KnobForward", "KnobForwardRear", "KnobNeutral", "KnobReverse"};

}  // namespace

void ShiftKnob::describe(ClassBuilder<ShiftKnob>& b) {
  b.field("_vehicle", &ShiftKnob::_vehicle)
      .field("_cui", &ShiftKnob::_cui)
      .field("Knob", &ShiftKnob::Knob)
      .field("_3Axle", &ShiftKnob::_3Axle)
      .field("moving", &ShiftKnob::moving)
      .field("_CanHorizontal", &ShiftKnob::_CanHorizontal)
      .field("_CanVertical", &ShiftKnob::_CanVertical)
      .field("wasvertical", &ShiftKnob::wasvertical)
      .field("vert", &ShiftKnob::vert)
      .field("hori", &ShiftKnob::hori)
      .field("directon", &ShiftKnob::directon)
      .field("column", &ShiftKnob::column)
      .field("HoriLimit", &ShiftKnob::HoriLimit)
      .field("ShiftBG", &ShiftKnob::ShiftBG)
      .field("shiftsprts", &ShiftKnob::shiftsprts)
      .field("_ssound", &ShiftKnob::_ssound)
      .field("_clips", &ShiftKnob::_clips)
      .field("TooFast", &ShiftKnob::TooFast)
      .operation("StartMove", &ShiftKnob::StartMove)
      .operation("StopMove", &ShiftKnob::StopMove)
      .operation("fastclose", &ShiftKnob::fastclose)
      .operation("CalculateShift", &ShiftKnob::CalculateShift);
}

void ShiftKnob::play(int clip) {
  if (AudioSource* s = _ssound.get(); s && clip < static_cast<int>(_clips.size()))
    if (AudioClip* c = _clips[static_cast<std::size_t>(clip)].get()) s->playOneShot(c);
}

void ShiftKnob::Init(VehicleController& vehicle) {
  _vehicle = &vehicle;
  _cui = vehicle.getComponent<CarUIPool>();
  _3Axle = !vehicle.extraRearWheels.empty();
  std::size_t sprite = _3Axle ? 1 : 0;
  if (sprite < shiftsprts.size()) ShiftBG->sprite = shiftsprts[sprite];
}

void declareKnobInput(InputActions& actions) {
  for (const InputAction& a : kKnob) actions.declare(a);
}

// An idle knob is disabled and gets no frames, yet the stick must still be able to grab it.
void ShiftKnob::onCreate() {
  scene().listenToInput(*this, [this] {
    readStick();
    readKeys();
  });
}

void ShiftKnob::onFirstFrame() {
  VehicleController* v = scene().findFirst<VehicleController>();
  if (!v) throw NullReferenceError("no VehicleController in the scene for the gear knob");
  Init(*v);
  CalculateShift();
}

int ShiftKnob::grabbingTouch() const {
  const Input& in = engine().input();
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.touch(i);
    if (t.phase != Touch::Phase::Began) continue;
    Graphic* g = engine().ui().hit(scene(), t.position);
    for (Transform* o = g ? &g->transform() : nullptr; o; o = o->parent())
      if (o == Knob.get()) return t.id;
  }
  return -1;
}

void ShiftKnob::warnTooFast() {
  play(ClipNearMiss);
  TooFast->setActive(true);
  cancelInvokes();
  invoke(&ShiftKnob::fastclose, kWarningTime);
}

void ShiftKnob::StartMove() {
  // A second finger pressing the knob does not take it from the first, nor from the stick.
  if (moving && grabTouch_ >= 0 && engine().input().touchById(grabTouch_)) return;
  if (stickGrab_) return;
  if (!grabAllowed(_vehicle->speed())) return warnTooFast();
  moving = true;
  grabTouch_ = grabbingTouch();
  setEnabled(true);
}

void ShiftKnob::fastclose() { TooFast->setActive(false); }

void ShiftKnob::StopMove() {
  if (stickGrab_) return;  // a finger lifting while the stick holds the knob
  const Input& in = engine().input();
  if (moving && grabTouch_ >= 0) {
    // Another finger lifting from the knob while the grabbing one still holds it.
    const Touch* held = in.touchById(grabTouch_);
    if (held && held->phase != Touch::Phase::Ended) return;
  }
  release();
}

void ShiftKnob::readStick() {
  // Unbound before its first frame, and nothing moves while game time stands (a pause menu).
  if (!_vehicle || time().timeScale() == 0) return;
  const Input& in = engine().input();
  bool held = in.actionInUse("xKnob") || in.actionInUse("yKnob");
  if (held == stickHeld_) return;
  stickHeld_ = held;
  if (!held) {
    if (stickGrab_) release();
    return;
  }
  if (moving) return;  // a finger has the knob
  if (!grabAllowed(_vehicle->speed())) return warnTooFast();
  moving = true;
  stickGrab_ = true;
  grabTouch_ = -1;
  setEnabled(true);
}

void ShiftKnob::readKeys() {
  if (!_vehicle || time().timeScale() == 0) return;
  const Input& in = engine().input();
  for (std::size_t i = 0; i < kGearKeys.size(); ++i) {
    const bool held = in.actionInUse(kGearKeys[i]);
    const bool pressed = held && !gearKeysHeld_[i];
    gearKeysHeld_[i] = held;
    if (!pressed || moving) continue;
    if (!grabAllowed(_vehicle->speed())) {
      warnTooFast();
      continue;
    }
    // Reverse drives every axle, the way out of deep snow; neutral springs back to the centre.
    switch (i) {
      case 0: shiftTo({HoriLimit, kVerticalLimit, 0}); break;
      case 1: shiftTo({-HoriLimit, kVerticalLimit, 0}); break;
      case 2: shiftTo({Knob->localPosition().x, 0, 0}); break;
      default: shiftTo({HoriLimit, -kVerticalLimit, 0}); break;
    }
  }
}

void ShiftKnob::shiftTo(Vec3 at) {
  Knob->setLocalPosition(at);
  hori = at.x;
  vert = at.y;
  CalculateShift();
  setEnabled(true);  // neutral springs back to the centre
}

void ShiftKnob::release() {
  // The finger of a refused grab lifting: nothing was shifted, so nothing clunks.
  if (!moving) return;
  moving = false;
  grabTouch_ = -1;
  stickGrab_ = false;
  // The grab was taken near standstill, but the vehicle may have got going during the drag
  // (a slope, a push): the gear it stands in stays, as a refused grab leaves it.
  if (!grabAllowed(_vehicle->speed())) {
    warnTooFast();
    if (directon != 0) Knob->setLocalPosition(engagedAt_);
    return;
  }
  CalculateShift();
}

bool ShiftKnob::vertCalculate() const {
  float x = Knob->localPosition().x;
  if (x > HoriLimit - kDragMargin) return true;
  if (_3Axle && std::fabs(x) < kMiddle) return true;
  return x < kDragMargin - HoriLimit;
}

float ShiftKnob::getHori() const {
  float x = Knob->localPosition().x;
  if (x > HoriLimit - kDragMargin) return HoriLimit;
  if (_3Axle && std::fabs(x) < kMiddle) return 0;
  if (x < kDragMargin - HoriLimit) return -HoriLimit;
  return x;
}

void ShiftKnob::CalculateShift() {
  Vec3 p = Knob->localPosition();
  engagedAt_ = p;
  if (p.y > kEngage) {
    directon = 1;
    play(ClipEngage);
  } else if (p.y < -kEngage) {
    directon = -1;
    play(ClipEngage);
  } else {
    directon = 0;
    if (std::fabs(p.y) > kNearMiss) play(ClipNearMiss);
  }
  if (p.x > HoriLimit - kReleaseMargin) column = 3;
  else if (_3Axle && std::fabs(p.x) < kMiddle) column = 2;
  else if (p.x < kReleaseMargin - HoriLimit) column = 1;
  else column = 0;

  VehicleController& v = *_vehicle;
  v.direction = directon;
  switch (column) {
    case 3:
      v.driveType = DriveType::AllWheel;
      v.extraAxlesDriven = true;
      v.onlyRear = false;
      break;
    case 2:
      v.driveType = DriveType::AllWheel;
      v.extraAxlesDriven = false;
      v.onlyRear = true;
      break;
    case 1:
      v.driveType = DriveType::Rear;
      v.extraAxlesDriven = false;
      break;
    default: break;
  }
  _cui->WakeElements(directon, column);
}

void ShiftKnob::onFrame() {
  if (moving) drag();
  else returnToCentre();
}

void ShiftKnob::drag() {
  Transform& knob = *Knob;
  // The finger that grabbed the knob, not whichever touched the screen first (a thumb resting
  // on the brake). A grab without a touch moves nothing.
  if (grabTouch_ >= 0) {
    const Touch* t = engine().input().touchById(grabTouch_);
    if (!t) return StopMove();  // lifted where the knob never heard of it
    knob.setPosition({t->position.x, t->position.y, knob.position().z});
  } else if (stickGrab_) {
    // The stick pushes the knob against the gate as a finger would drag it.
    const Input& in = engine().input();
    float step = kStickSpeed * time().deltaTime();
    Vec3 p = knob.localPosition();
    knob.setLocalPosition({p.x + in.action("xKnob") * step, p.y + in.action("yKnob") * step, p.z});
  }
  Vec3 local = knob.localPosition();
  // Both gates use last frame's permissions: the knob leaves the channel only inside a column.
  vert = _CanVertical ? std::clamp(local.y, -kVerticalLimit, kVerticalLimit) : 0;
  if (_CanHorizontal) hori = std::clamp(local.x, -HoriLimit, HoriLimit);
  knob.setLocalPosition({hori, vert, 0});
  if (std::fabs(vert) < kChannel) {
    _CanHorizontal = true;
  } else if (_CanHorizontal) {
    _CanHorizontal = false;
    hori = getHori();
  }
  _CanVertical = vertCalculate();
  if (_CanVertical && !wasvertical) play(ClipGate);
  wasvertical = _CanVertical;
}

void ShiftKnob::returnToCentre() {
  Transform& knob = *Knob;
  Vec3 p = knob.localPosition();
  float step = kSpringBack * time().deltaTime();
  if (directon == 0 && p.y != 0) {
    vert = moveTowards(p.y, 0, step);
    knob.setLocalPosition({p.x, vert, p.z});
    return;
  }
  if (directon == 0 && p.x != 0) {
    hori = moveTowards(p.x, 0, step);
    knob.setLocalPosition({hori, 0, p.z});
    return;
  }
  setEnabled(false);
}

}  // namespace snow
