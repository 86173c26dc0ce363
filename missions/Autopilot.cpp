#include "missions/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "missions/GameEngine.h"
#include "missions/HumanCarryLicence.h"
#include "missions/IndicatorScript.h"
#include "missions/QuestManger.h"
#include "missions/RoadNetwork.h"
#include "missions/TutorialShiftUISlide.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"
#include "platform/script_steps.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/touch_driving_controls.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/VehicleController.h"

namespace snow {

namespace {

constexpr InputSource kSwitch[] = {{InputSource::Kind::Key, "P", 1}, {InputSource::Kind::GamepadButton, "back", 1}};
constexpr InputAction kSwitchAction{"Autopilot", "autopilot on or off (it drives through the on-screen controls)",
                                    kSwitch, InputContext::Any};

Vec2 flat(Vec3 v) { return {v.x, v.y}; }

// Calls without a resolved operation are passed over.
bool bindsOperation(const CallList& calls, std::string_view op) {
  return std::any_of(calls.calls.begin(), calls.calls.end(),
                     [&](const BoundCall& c) { return c.operation && c.operation->name == op; });
}

// The screen centre of the active control whose press calls `op` (GAS calls "GasDown").
std::optional<Vec2> pressControl(const Scene& scene, std::string_view op) {
  for (EventTrigger* t : scene.findAll<EventTrigger>())
    if (t->sceneObject().activeInHierarchy() && bindsOperation(t->pointerDown, op))
      if (RectTransform* rt = t->sceneObject().rectTransform()) return flat(rt->worldCenter());
  return std::nullopt;
}

// Unset wheels do not count towards the mean; with none set, the untouched sum is returned, which
// avoids dividing by 0.
Vec3 meanPosition(const std::vector<Ref<WheelCollider>>& wheels) {
  Vec3 sum;
  int n = 0;
  for (const auto& w : wheels)
    if (const WheelCollider* c = w.get()) sum = sum + c->transform().position(), ++n;
  return n ? sum * (1.0f / static_cast<float>(n)) : sum;
}

// Falls back to 3 m when an axle has no wheels listed, and never returns less than 1 m.
float wheelbaseOf(const VehicleController& car) {
  if (car.frontWheels.empty() || car.rearWheels.empty()) return 3;
  return std::max(1.0f, planDistance(meanPosition(car.frontWheels), meanPosition(car.rearWheels)));
}

}  // namespace

void Autopilot::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  engine_.log().info(on ? "autopilot on" : "autopilot off");
  // resetScene leaves the fingers alone, so they have to be lifted here or they would stay pressed
  // after switching off.
  if (!on) liftAll();
  // Clearing scene_ also makes the next frame treat the current scene as new, which builds its
  // road graph.
  resetScene();
}

void Autopilot::note(const std::string& what, VehicleController* car) {
  std::string line = engine_.scene().name() + ": " + what;
  if (car) {
    const Vec3 p = car->transform().position();
    line += " (vehicle " + car->sceneObject().path() + " at " + formatVec(&p.x, 3) + ", " + formatFloat(car->speed()) +
            " km/h, tank " + formatFloat(car->tankLevel) + ")";
  }
  engine_.log().info("autopilot: " + line);
  trouble_.push_back(std::move(line));
}

void Autopilot::resetScene() {
  scene_ = nullptr;
  game_ = nullptr;
  roads_.reset();
  target_ = nullptr;
  route_ = {};
  phase_ = Phase::Drive;
  knobPath_.clear();
  lessonTries_ = 0;
  afterLesson_ = 0;
  taps_ = 0;
  screenTime_ = countedFor_ = 0;
  backOuts_ = 0;
  winShown_ = false;
}

// Each finger is released where it last was. The rest of the knob's path goes too, since it only
// means something to a finger already on the knob.
void Autopilot::liftAll() {
  Input& in = engine_.input();
  for (Finger* f : {&gas_, &brake_, &left_, &right_, &wheel_, &knob_, &tap_})
    if (f->down) {
      in.queuePointerUp(f->id, f->at);
      f->down = false;
    }
  knobPath_.clear();
}

// Queues an event only when the state changes, so callers can repeat their wish every frame. A
// press without a known place is left out and can succeed on a later call; a finger already down
// stays where it is.
void Autopilot::hold(Finger& f, bool want, std::optional<Vec2> where) {
  Input& in = engine_.input();
  if (want && !f.down && where) {
    f.at = *where;
    f.down = true;
    in.queuePointerDown(f.id, f.at);
  } else if (!want && f.down) {
    f.down = false;
    in.queuePointerUp(f.id, f.at);
  }
}

void Autopilot::moveTo(Finger& f, Vec2 where) {
  if (!f.down) return;
  f.at = where;
  engine_.input().queuePointerMove(f.id, where);
}

// A tap takes two calls: the first presses and returns false, the next releases and returns true.
// The release comes first and ignores the operation, so callers keep calling while tap_ is down,
// even if their own condition has lapsed.
bool Autopilot::tapButton(const char* operation) {
  Input& in = engine_.input();
  if (tap_.down) {
    in.queuePointerUp(tap_.id, tap_.at);
    tap_.down = false;
    return true;
  }
  for (Button* b : engine_.scene().findAll<Button>()) {
    if (!b->sceneObject().activeInHierarchy() || !b->interactable || !bindsOperation(b->onClick, operation)) continue;
    RectTransform* rt = b->sceneObject().rectTransform();
    if (!rt) continue;
    tap_.at = flat(rt->worldCenter());
    tap_.down = true;
    in.queuePointerDown(tap_.id, tap_.at);
    return false;
  }
  return false;
}

void declareAutopilotInput(InputActions& actions) { actions.declare(kSwitchAction); }

void Autopilot::onFrameStart() {
  // Its key switches it at the press (read here, before this frame's input, one frame late).
  const bool held = engine_.input().actionInUse("Autopilot");
  if (held && !switchHeld_) toggle();
  switchHeld_ = held;
  if (!on_ || !engine_.hasScene()) return;
  Scene& scene = engine_.scene();
  if (scene_ != &scene || !anchor_) {
    // A new scene: fingers resting on the old one's controls are lifted.
    liftAll();
    resetScene();
    scene_ = &scene;
    const auto roots = scene.roots();
    anchor_ = roots.empty() ? nullptr : roots.front();
    if (RoadNetwork* net = scene.findFirst<RoadNetwork>()) roads_.emplace(net->Nodes, net->Links);
    if (restartScene_ != scene.name()) restarts_ = 0;
  }
  GameEngine* ge = game_.get();
  if (!ge || ge->sceneObject().isDestroyed() || !ge->sceneObject().activeInHierarchy()) {
    SceneObject* holder = scene.find("GameEngine");
    ge = holder ? holder->getComponent<GameEngine>() : nullptr;
    game_ = ge;
  }
  if (!ge) {
    liftAll();
    return;
  }
  const bool win = ge->WinLayer && ge->WinLayer->activeInHierarchy();
  const bool fail = ge->FailLayer && ge->FailLayer->activeInHierarchy();
  const bool none = ge->NoNewObj && ge->NoNewObj->activeInHierarchy();
  if (winShown_ && !win) ++tally_.missionsFinished;
  winShown_ = win;
  if (win || fail || none) return menus(*ge);
  screenTime_ = countedFor_ = 0;
  failNoted_ = false;
  SceneObject* player = scene.findWithTag("Player");
  VehicleController* car = player ? player->getComponent<VehicleController>() : nullptr;
  if (!car) {
    liftAll();
    return;
  }
  drive(*car);
}

// The tap finger is not among those lifted here, because tapButton releases it on its next call.
void Autopilot::menus(GameEngine& ge) {
  // Nothing to drive on these screens: feet off, hands off the wheel.
  for (Finger* f : {&gas_, &left_, &right_, &wheel_, &knob_}) hold(*f, false, {});
  knobPath_.clear();
  phase_ = Phase::Drive;
  // Forgetting the target makes the next driving frame plan a fresh route, even to the same
  // object.
  target_ = nullptr;
  screenTime_ += engine_.time().unscaledDeltaTime();
  if (ge.WinLayer && ge.WinLayer->activeInHierarchy()) {
    // Watch the figures count up and read them for a moment, as a player does, then continue.
    const bool counting = std::any_of(ge._pressing.begin(), ge._pressing.end(), [](int p) { return p != 0; });
    // The reading time restarts while a figure is still counting and during the first 3 s. If
    // counting ends at 5 s, the tap comes kReadResultsSeconds after that; from 15 s on it comes
    // regardless.
    countedFor_ = counting || screenTime_ < 3 ? 0 : countedFor_ + engine_.time().unscaledDeltaTime();
    if (countedFor_ > kReadResultsSeconds || screenTime_ > 15 || tap_.down) tapButton("MoveOn");
    return;
  }
  if (ge.FailLayer && ge.FailLayer->activeInHierarchy()) {
    if (!failNoted_) {
      failNoted_ = true;
      ++tally_.failures;
      SceneObject* player = engine_.scene().findWithTag("Player");
      note("the fail layer shows", player ? player->getComponent<VehicleController>() : nullptr);
    }
    if (screenTime_ < 2 && !tap_.down) return;
    if (restarts_ < kRestartsPerLevel || tap_.down) {
      // True only on the release, so a restart is counted once and not on the press as well. The
      // scene name is kept for the comparison in onFrameStart.
      if (tapButton("RestartGame")) {
        ++restarts_;
        restartScene_ = engine_.scene().name();
      }
    } else {
      tapButton("BackToMenu");
    }
    return;
  }
  // The list is finished: back to the garage.
  if (screenTime_ > 2 || tap_.down) tapButton("BackToMenu");
}

void Autopilot::replan(Vec3 from, Vec3 to) {
  // Without a road network the route is the straight line to the target.
  route_ = RouteFollower(roads_ ? roads_->route(from, to) : std::vector<Vec3>{from, to});
  bestRemaining_ = route_.remaining();
  sinceProgress_ = 0;
  stoppedNear_ = 0;
}

void Autopilot::pedals(float speedKmh, float wantKmh) {
  const auto gasAt = pressControl(engine_.scene(), "GasDown");
  const auto brakeAt = pressControl(engine_.scene(), "BrakeDown");
  // The gap between the thresholds stops the pedals from flickering. For a wish of 50 km/h, gas
  // goes on below 49 and stays on until 50, the vehicle coasts from 50 to 54, and the brake comes
  // on above 54.
  bool gas = false, brake = false;
  // `speedKmh` is along the way the vehicle should go: rolling back down a slope is below 0,
  // which wants the gas, not a coast.
  if (wantKmh < 0.5f) brake = true;
  else if (speedKmh < wantKmh - 1) gas = true;
  else if (speedKmh > wantKmh + 4) brake = true;
  else gas = gas_.down && speedKmh < wantKmh;
  hold(gas_, gas, gasAt);
  hold(brake_, brake, brakeAt);
}

void Autopilot::steer(VehicleController& car, float want) {
  want = std::clamp(want, -1.0f, 1.0f);
  Scene& scene = engine_.scene();
  switch (car.steeringMode) {
    case SteeringMode::TouchButtons: {
      TouchDrivingControls* controls = scene.findFirst<TouchDrivingControls>();
      const float now = controls ? controls->steering() : car.steeringInput();
      // The buttons steer full or nothing: press while the wheels have yet to turn that far.
      const bool r = want > now + 0.04f || (want > 0.96f);
      // The 0.04 band keeps the buttons from alternating: for a wish of 0.5, right is pressed at
      // 0.3 and let go at 0.47, and left is not pressed until the steering passes 0.54. Beyond
      // 0.96 the button stays down to hold full lock.
      const bool l = want < now - 0.04f || (want < -0.96f);
      hold(right_, r, pressControl(scene, "RightDown"));
      hold(left_, l, pressControl(scene, "LeftDown"));
      break;
    }
    case SteeringMode::SteeringWheel: {
      SteeringWheelControl* wheel = scene.findFirst<SteeringWheelControl>();
      RectTransform* rt = wheel ? wheel->sceneObject().rectTransform() : nullptr;
      if (!rt) break;
      const Vec2 c = flat(rt->worldCenter());
      const float r = std::max(10.0f, rt->size().y * 0.4f);
      if (!wheel_.down) {
        if (std::fabs(wheel->angle()) > 5) break;  // let it spring back before taking hold at the top
        hold(wheel_, true, Vec2{c.x, c.y + r});
        break;
      }
      // The factor turns degrees into radians. The angle is measured from the top of the wheel, so
      // 90 puts the finger level with the centre on the right; stopping at 170 keeps it short of
      // the bottom, where left and right meet.
      const float deg = std::clamp(want * wheel->maxAngle, -170.0f, 170.0f) * 0.0174533f;
      moveTo(wheel_, {c.x + r * std::sin(deg), c.y + r * std::cos(deg)});
      break;
    }
    case SteeringMode::Tilt: engine_.input().setAxis("tilt", want); break;
  }
}

// Only plans the finger's path and enters the Shift phase; shiftStep carries it out. Returns
// false, with the phase unchanged, when there is no knob, handle or gate, and the caller decides
// what follows.
bool Autopilot::startShift(int direction) {
  ShiftKnob* knob = engine_.scene().findFirst<ShiftKnob>();
  Transform* handle = knob ? knob->Knob.get() : nullptr;
  Transform* gate = handle ? handle->parent() : nullptr;
  if (!gate) return false;
  wantDirection_ = direction;
  const Vec3 now = handle->localPosition();
  const float h = knob->HoriLimit;
  auto at = [&](float x, float y) { return flat(gate->transformPoint({x, y, 0})); };
  // Through the gate as a thumb goes: back to the channel, across to the right-hand column
  // (every axle driven), then up for forward or down for reverse, a little past the end.
  std::vector<Vec2> corners{flat(handle->position())};
  if (std::fabs(now.x - h) > 1) {
    if (std::fabs(now.y) > 1) corners.push_back(at(now.x, 0));
    corners.push_back(at(h, 0));
  }
  corners.push_back(at(h, 75.0f * static_cast<float>(direction)));
  knobPath_.clear();
  knobPath_.push_back(corners.front());
  constexpr int kStepsPerLeg = 6;
  // Each leg is cut into six points, used one per frame. From the upper left into reverse there
  // are three legs, down, across and down again, which makes 19 points with the start.
  for (std::size_t i = 1; i < corners.size(); ++i)
    for (int s = 1; s <= kStepsPerLeg; ++s)
      knobPath_.push_back(corners[i - 1] + (corners[i] - corners[i - 1]) * (static_cast<float>(s) / kStepsPerLeg));
  phase_ = Phase::Shift;
  phaseTime_ = 0;
  return true;
}

void Autopilot::shiftStep(VehicleController& car) {
  hold(gas_, false, {});
  hold(brake_, true, pressControl(engine_.scene(), "BrakeDown"));
  steer(car, 0);
  if (knobPath_.empty() && !knob_.down) {
    // The release took effect last frame: did the gear go in?
    if (car.direction == wantDirection_) {
      shiftTries_ = 0;
      phase_ = wantDirection_ < 0 ? Phase::BackOut : Phase::Drive;
      phaseTime_ = 0;
      sinceProgress_ = 0;
      bestRemaining_ = route_.remaining();
      return;
    }
    if (++shiftTries_ > 4) {
      note("the gear knob does not go into " + std::string(wantDirection_ > 0 ? "forward" : "reverse"), &car);
      ++tally_.giveUps;
      phase_ = Phase::GaveUp;
      return;
    }
    if (car.speed() < 2) startShift(wantDirection_);
    return;
  }
  if (!knob_.down && car.speed() >= 2) return;  // the knob only takes a grab near standstill
  dragStep();
}

void Autopilot::dragStep() {
  if (!knob_.down) {
    if (knobPath_.empty()) return;
    hold(knob_, true, knobPath_.front());
    knobPath_.erase(knobPath_.begin());
    return;
  }
  if (knobPath_.empty()) {
    hold(knob_, false, {});
    return;
  }
  moveTo(knob_, knobPath_.front());
  knobPath_.erase(knobPath_.begin());
}

bool Autopilot::lesson(VehicleController& car) {
  // The hint a player sees sliding is the one switched on.
  TutorialShiftUISlide* hint = nullptr;
  for (TutorialShiftUISlide* s : engine_.scene().findAll<TutorialShiftUISlide>())
    if (s->isActiveAndEnabled()) {
      hint = s;
      break;
    }
  if (!hint) {
    if (phase_ == Phase::Lesson) {
      hold(knob_, false, {});
      knobPath_.clear();
      phase_ = Phase::Drive;
      lessonTries_ = 0;
      // The overlay goes a frame or so after the hint: a finger put down now would land on it.
      afterLesson_ = kAfterLessonSeconds;
    }
    if (afterLesson_ <= 0) return false;
    afterLesson_ -= engine_.time().unscaledDeltaTime();
    return true;
  }
  if (phase_ != Phase::Lesson) {
    hold(knob_, false, {});
    knobPath_.clear();
    phase_ = Phase::Lesson;
    lessonTries_ = 0;
  }
  hold(gas_, false, {});
  hold(brake_, false, {});
  steer(car, 0);
  if (!knobPath_.empty() || knob_.down) {
    dragStep();
    return true;
  }
  // The last drag did not end the lesson (or none was made yet): once the vehicle stands, drag
  // from where the knob is through the hint's points, a few frames a leg.
  ShiftKnob* knob = engine_.scene().findFirst<ShiftKnob>();
  Transform* handle = knob ? knob->Knob.get() : nullptr;
  if (!handle || car.speed() >= 2) return true;
  if (++lessonTries_ > kLessonTries) {
    if (lessonTries_ == kLessonTries + 1) {
      note("the gear lesson does not end after " + std::to_string(kLessonTries) + " drags", &car);
      ++tally_.giveUps;
    }
    return true;
  }
  std::vector<Vec2> corners{flat(handle->position())};
  for (const auto& t : hint->Targets1)
    if (const Transform* p = t.get()) corners.push_back(flat(p->position()));
  knobPath_.clear();
  knobPath_.push_back(corners.front());
  constexpr int kStepsPerLeg = 6;
  for (std::size_t i = 1; i < corners.size(); ++i)
    for (int s = 1; s <= kStepsPerLeg; ++s)
      knobPath_.push_back(corners[i - 1] + (corners[i] - corners[i - 1]) * (static_cast<float>(s) / kStepsPerLeg));
  dragStep();
  return true;
}

bool Autopilot::reverseTo(VehicleController& car, Vec3 goal) {
  const Vec3 pos = car.transform().position(), fwd = car.transform().forward();
  const Vec3 to = goal - pos;
  const float toGoal = planDistance(pos, goal);
  if (car.direction != -1 || to.x * fwd.x + to.z * fwd.z >= 0 || toGoal > kReverseReach) return false;
  // Backing up, the wheels turn the way the tail should go: the pursuit of a vehicle facing
  // backwards, mirrored.
  const float s = pursuitSteering(pos, fwd * -1.0f, car.transform().right() * -1.0f, goal, wheelbaseOf(car),
                                  std::max(1.0f, car.steeringLimit()));
  steer(car, -s);
  pedals(-car.forwardSpeed() * 3.6f, toGoal < kArriveRadius ? 0 : kReverseKmh);
  return true;
}

void Autopilot::drive(VehicleController& car) {
  if (lesson(car)) return;
  const float dt = engine_.time().deltaTime();
  // The indicator of the vehicle's own mission runner (a map may hold one per vehicle).
  QuestManger* runner = engine_.scene().findFirst<QuestManger>();
  IndicatorScript* ids = runner && runner->_Ids ? runner->_Ids.get() : engine_.scene().findFirst<IndicatorScript>();
  Transform* target = ids ? ids->ObjectPosition.get() : nullptr;
  const Vec3 pos = car.transform().position();
  const float speed = car.speed();
  const float ahead = car.forwardSpeed() * 3.6f;  // km/h, below 0 rolling backwards
  if (!target) {
    // Nothing indicated yet (the mission is about to be offered): wait standing.
    pedals(speed, 0);
    steer(car, 0);
    return;
  }
  const Vec3 goal = target->position();
  if (target != target_.get() || planDistance(goal, targetAt_) > 2) {
    target_ = target;
    targetAt_ = goal;
    backOuts_ = 0;
    if (phase_ == Phase::GaveUp) phase_ = Phase::Drive;
    replan(pos, goal);
  }
  if (phase_ == Phase::GaveUp) {
    pedals(speed, 0);
    steer(car, 0);
    return;
  }
  if (phase_ == Phase::Shift) return shiftStep(car);
  route_.advance(pos);
  if (route_.offset(pos) > 25) replan(pos, goal);  // pushed far off the way: find it again

  const Vec3 fwd = car.transform().forward(), right = car.transform().right();
  const bool towing = !car.trailerWheels.empty();
  const float wheelbase = wheelbaseOf(car);
  const float ms = speed / 3.6f;
  const float lookahead = std::clamp(4 + 0.6f * ms + 0.5f * wheelbase, 6.0f, 28.0f) + (towing ? 3.0f : 0.0f);
  const Vec3 aim = route_.pointAhead(lookahead);
  const float toGoal = planDistance(pos, goal);
  const float wantSteer =
      pursuitSteering(pos, fwd, right, toGoal < lookahead ? goal : aim, wheelbase, std::max(1.0f, car.steeringLimit()));

  if (phase_ == Phase::BackOut) {
    phaseTime_ += dt;
    // Backing away with the wheels turned away from the target swings the nose towards it.
    steer(car, -wantSteer);
    if (phaseTime_ < kBackOutSeconds) {
      pedals(-ahead, 6);
      return;
    }
    pedals(speed, 0);
    if (speed < 2 && !startShift(1)) phase_ = Phase::Drive;
    return;
  }

  if (reverseTo(car, goal)) return;
  if (car.direction != 1) {
    pedals(speed, 0);
    steer(car, 0);
    if (speed < 2 && !startShift(1)) {
      note("no gear knob to drive with", &car);
      ++tally_.giveUps;
      phase_ = Phase::GaveUp;
    }
    return;
  }

  float want = std::min(kCruiseKmh, car.maxSpeed * 0.85f);
  want = std::min(want, route_.speedAllowed(towing ? kLateralTowing : kLateral, kDecel, kApproachKmh));
  // The carrying rule's limit, and the crash rule's, which holds at the same speed.
  if (car.carrying && car.speedLimit > 0) want = std::min(want, car.speedLimit * kCarryMargin);
  if (HumanCarryLicence* hcl = engine_.scene().findFirst<HumanCarryLicence>())
    if (hcl->Licence == Licences::H && !hcl->Ambulance && hcl->SpeedLimit > 0)
      want = std::min(want, hcl->SpeedLimit * kCarryMargin);
  // A hard bend (the way's point ahead well off the nose) is taken at walking pace.
  want = std::min(want, std::fabs(wantSteer) > 0.9f ? 15.0f : want);
  if (toGoal < kArriveRadius) want = 0;
  pedals(ahead, want);
  steer(car, wantSteer);

  // No progress for a while: back away and try again, a bounded number of times.
  const float remaining = route_.remaining();
  if (remaining < bestRemaining_ - kStuckProgress) {
    bestRemaining_ = remaining;
    sinceProgress_ = 0;
  } else {
    sinceProgress_ += dt;
  }
  stoppedNear_ = toGoal < kArriveRadius * 2 && speed < 1 ? stoppedNear_ + dt : 0;
  if (sinceProgress_ > kStuckSeconds || stoppedNear_ > 4) {
    if (++backOuts_ > kBackOutsPerTarget) {
      note("gave up reaching " + target->sceneObject().path() + " at " + formatVec(&targetAt_.x, 3), &car);
      ++tally_.giveUps;
      phase_ = Phase::GaveUp;
      return;
    }
    ++tally_.backOuts;
    engine_.log().info("autopilot: no way on towards " + target->sceneObject().path() + " (" + formatFloat(remaining) +
                       " m by road), backing away from " + formatVec(&pos.x, 3) + " (" + std::to_string(backOuts_) +
                       " of " + std::to_string(kBackOutsPerTarget) + ")");
    sinceProgress_ = stoppedNear_ = 0;
    phaseTime_ = 0;
    if (!startShift(-1)) phase_ = Phase::GaveUp;
  }
}

// The word is checked when the step is read, and a wrong one gives an error and an empty action.
// The returned action keeps just a bool, so it does not depend on the argument list, and it
// finishes in a single call.
void registerAutopilotSteps(ScriptStepRegistry& steps) {
  steps.add({"autopilot",
             "autopilot on|off",
             1,
             1,
             {},
             [](const std::vector<std::string>& a, std::string& error) -> ScriptAction {
               if (a[0] != "on" && a[0] != "off") {
                 error = "autopilot needs on or off, got \"" + a[0] + "\"";
                 return {};
               }
               return [on = a[0] == "on"](ScriptRun& run) {
                 run.engine().services().get<Autopilot>().setOn(on);
                 return true;
               };
             }});
}

}  // namespace snow
