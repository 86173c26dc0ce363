// The gear knob: gate logic, thresholds, refused grabs and the drive display, dragged by
// fingers through the user interface as a player does.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/game.h"
#include "platform/asset_pack_delivery.h"
#include "platform/audio/audio_source.h"
#include "platform/device_info.h"
#include "platform/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_fixture.h"
#include "vehicle/CarUIPool.h"
#include "vehicle/KnobVisual.h"
#include "vehicle/ShiftKnob.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

const Color kForward{0, 1, 0, 1}, kBackward{1, 0, 0, 1}, kEmpty{1, 1, 1, 1};

class ShiftKnobTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  CarUIElement& element(const std::string& name, SceneObject& parent) {
    SceneObject& o = scene().createObject(name, &parent, true);
    auto& e = o.addComponent<CarUIElement>();
    e._me = &o.addComponent<Image>();
    o.setActive(false);
    return e;
  }

  /// A vehicle standing still (no gravity, no wheels touching anything) with its drive display,
  /// and the shift panel with the knob at the centre of a gate of half-width 40.
  void build(bool extraAxles) {
    // In a map the driving controls make the knob's stick live.
    engine->input().setContext(InputContext::Driving);
    SceneObject& car = scene().createObject("Truck");
    car.setActive(false);
    auto& body = car.addComponent<Rigidbody>();
    body.useGravity = false;
    car.addComponent<BoxCollider>();
    vehicle = &car.addComponent<VehicleController>();
    for (const char* w : {"FL", "FR", "RL", "RR"}) {
      SceneObject& wo = scene().createObject(w, &car);
      auto& wc = wo.addComponent<WheelCollider>();
      (w[0] == 'F' ? vehicle->frontWheels : vehicle->rearWheels).push_back(&wc);
    }
    if (extraAxles) {
      SceneObject& wo = scene().createObject("XL", &car);
      vehicle->extraRearWheels.push_back(&wo.addComponent<WheelCollider>());
    }
    pool = &car.addComponent<CarUIPool>();
    SceneObject& canvas = scene().createObject("Canvas", nullptr, true);
    canvas.addComponent<Canvas>();
    pool->forward = kForward;
    pool->backward = kBackward;
    pool->empty = kEmpty;
    pool->FrontAxle = &element("Front", canvas);
    pool->BackAxle = &element("Back", canvas);
    pool->directionUI = &element("Arrow", canvas);
    if (extraAxles) pool->extras.push_back(&element("Extra", canvas));

    SceneObject& panel = scene().createObject("ShiftPanel", &canvas, true);
    panel.rectTransform()->setSizeDelta({200, 260});
    panel.rectTransform()->setAnchoredPosition({700, -200});
    panel.setActive(false);
    knob = &panel.addComponent<ShiftKnob>();
    SceneObject& handle = scene().createObject("Knob", &panel, true);
    handle.rectTransform()->setSizeDelta({56, 56});
    handle.addComponent<Image>();
    auto& trigger = handle.addComponent<EventTrigger>();
    trigger.pointerDown.calls.push_back({Ref<Component>(knob), knob->type().operation("StartMove"), {}});
    trigger.pointerUp.calls.push_back({Ref<Component>(knob), knob->type().operation("StopMove"), {}});
    knob->Knob = handle.rectTransform();
    // A pedal beside the gate, where a thumb rests while the other hand shifts.
    SceneObject& brake = scene().createObject("Brake", &canvas, true);
    brake.rectTransform()->setSizeDelta({100, 100});
    brake.rectTransform()->setAnchoredPosition({200, -400});
    brake.addComponent<Image>();
    brake.addComponent<EventTrigger>();
    brakeAt = &brake.transform();
    knob->HoriLimit = 40;
    knob->ShiftBG = &panel.addComponent<Image>();
    knob->shiftsprts = {&two, &three};
    knob->_ssound = &panel.addComponent<AudioSource>();
    knob->_clips = {&click, &engage, &nearMiss};
    knob->TooFast = &scene().createObject("TooFast", &canvas, true);
    knob->TooFast->setActive(false);
    car.setActive(true);
    panel.setActive(true);
    runFrames(1);
  }

  /// Puts the logical knob at (x, y), as a grab dragged it there, and releases it.
  void releaseAt(float x, float y) {
    knob->moving = true;
    knob->Knob->setLocalPosition({x, y, 0});
    knob->StopMove();
  }
  /// Screen point of a panel-local knob position.
  Vec2 screen(Vec2 local) const {
    Vec3 w = knob->transform().transformPoint({local.x, local.y, 0});
    return {w.x, w.y};
  }
  /// A finger presses the knob where it is, moves through panel-local points (a frame each) and
  /// lifts at the last one; `between` runs after each move.
  void dragThrough(std::initializer_list<Vec2> points, int finger = 1, const std::function<void()>& between = {}) {
    Vec3 k = knob->Knob->position();
    Vec2 last{k.x, k.y};
    engine->input().queuePointerDown(finger, last);
    runFrames(1);
    for (Vec2 p : points) {
      last = screen(p);
      engine->input().queuePointerMove(finger, last);
      runFrames(1);
      if (between) between();
    }
    engine->input().queuePointerUp(finger, last);
    runFrames(1);
  }
  void holdBrake(int finger) {
    engine->input().queuePointerDown(finger, {brakeAt->position().x, brakeAt->position().y});
    runFrames(1);
  }

  /// The clip the knob sounded last, or nullptr.
  const AudioClip* sounded() const { return knob->_ssound->lastOneShot(); }

  Sprite two{"gate2"}, three{"gate3"};
  AudioClip click{"click"}, engage{"engage"}, nearMiss{"nearMiss"};
  VehicleController* vehicle = nullptr;
  CarUIPool* pool = nullptr;
  ShiftKnob* knob = nullptr;
  Transform* brakeAt = nullptr;
};

TEST_F(ShiftKnobTest, InitBindsTheVehicleAndPicksTheGatePicture) {
  build(false);
  EXPECT_EQ(knob->_vehicle.get(), vehicle);
  EXPECT_EQ(knob->_cui.get(), pool);
  EXPECT_FALSE(knob->_3Axle);
  EXPECT_EQ(knob->ShiftBG->sprite.get(), &two);
  EXPECT_EQ(vehicle->direction, 0);  // the knob starts in neutral and says so
  EXPECT_FALSE(knob->enabled());     // idle at the centre
}

TEST_F(ShiftKnobTest, EngageThresholdsAreStrict) {
  build(false);
  struct Case {
    float y;
    int direction;
  };
  for (Case c : {Case{50, 0}, Case{50.5f, 1}, Case{-50, 0}, Case{-50.5f, -1}, Case{0, 0}}) {
    releaseAt(40, c.y);
    EXPECT_EQ(knob->directon, c.direction) << c.y;
    EXPECT_EQ(vehicle->direction, c.direction) << c.y;
  }
}

TEST_F(ShiftKnobTest, ReleasesSoundTheEngageOrTheNearMiss) {
  build(false);
  struct Case {
    float y;
    const AudioClip* expected;
  };
  for (Case c : {Case{55, &engage}, Case{-55, &engage}, Case{45, &nearMiss}, Case{-45, &nearMiss}, Case{40, nullptr},
                 Case{0, nullptr}}) {
    int before = knob->_ssound->playCount();
    releaseAt(40, c.y);
    if (c.expected) {
      EXPECT_EQ(knob->_ssound->playCount(), before + 1) << c.y;
      EXPECT_EQ(sounded(), c.expected) << c.y;
    } else {
      EXPECT_EQ(knob->_ssound->playCount(), before) << c.y;  // silent
    }
  }
}

TEST_F(ShiftKnobTest, GrabsAreTakenOnlyBelowSevenKmh) {
  build(false);
  EXPECT_TRUE(ShiftKnob::grabAllowed(6.9f));
  EXPECT_FALSE(ShiftKnob::grabAllowed(7.0f));
  knob->StartMove();
  EXPECT_TRUE(knob->moving);
}

TEST_F(ShiftKnobTest, ARefusedGrabShowsTheWarningForThreeSecondsFromTheLastRefusal) {
  build(false);
  releaseAt(40, 55);                              // in forward before it got going
  vehicle->rigidbody()->setVelocity({0, 0, 10});  // 36 km/h
  runFrames(2);
  ASSERT_GE(vehicle->speed(), 7.0f);
  int sounds = knob->_ssound->playCount();
  knob->StartMove();
  EXPECT_FALSE(knob->moving);
  EXPECT_TRUE(knob->TooFast->activeSelf());
  EXPECT_EQ(knob->_ssound->playCount(), sounds + 1);
  EXPECT_EQ(sounded(), &nearMiss);
  knob->StopMove();  // the finger lifts: no clunk of a shift that never happened
  EXPECT_EQ(knob->_ssound->playCount(), sounds + 1);
  EXPECT_EQ(vehicle->direction, 1);
  runSeconds(2);
  vehicle->rigidbody()->setVelocity({0, 0, 10});
  runFrames(1);
  knob->StartMove();  // again: the three seconds start anew
  runSeconds(2);
  EXPECT_TRUE(knob->TooFast->activeSelf());
  runSeconds(1.2);
  EXPECT_FALSE(knob->TooFast->activeSelf());
  EXPECT_EQ(vehicle->direction, 1);
}

TEST_F(ShiftKnobTest, TwoColumnGateHasNoMiddle) {
  build(false);
  vehicle->driveType = DriveType::Biased;
  releaseAt(0, 0);
  EXPECT_EQ(knob->column, 0);
  EXPECT_EQ(vehicle->driveType, DriveType::Biased);  // column 0 leaves it
  EXPECT_EQ(pool->FrontAxle->_mc, kEmpty);
  EXPECT_EQ(pool->BackAxle->_mc, kEmpty);
  EXPECT_FALSE(knob->vertCalculate());
}

TEST_F(ShiftKnobTest, ThreeColumnGateSetsAxlesByColumn) {
  build(true);
  EXPECT_TRUE(knob->_3Axle);
  EXPECT_EQ(knob->ShiftBG->sprite.get(), &three);
  releaseAt(0, 0);  // the centre is the middle column even in neutral
  EXPECT_EQ(knob->column, 2);
  EXPECT_EQ(vehicle->driveType, DriveType::AllWheel);
  EXPECT_FALSE(vehicle->extraAxlesDriven);
  EXPECT_TRUE(vehicle->onlyRear);
  releaseAt(-40, 55);
  EXPECT_EQ(knob->column, 1);
  EXPECT_EQ(vehicle->driveType, DriveType::Rear);
  EXPECT_TRUE(vehicle->onlyRear);  // the left column leaves it set
  EXPECT_EQ(pool->BackAxle->_mc, kForward);
  EXPECT_EQ(pool->FrontAxle->_mc, kEmpty);
  releaseAt(40, 55);
  EXPECT_EQ(knob->column, 3);
  EXPECT_TRUE(vehicle->extraAxlesDriven);
  EXPECT_FALSE(vehicle->onlyRear);
  EXPECT_EQ(pool->extras[0]->_mc, kForward);
}

TEST_F(ShiftKnobTest, ReverseTurnsTheArrowAndNeutralLeavesItFading) {
  build(false);
  releaseAt(40, -55);
  Transform& arrow = pool->directionUI->transform();
  EXPECT_NEAR(arrow.localEulerAngles().z, 180, 1e-3f);
  EXPECT_EQ(pool->directionUI->_mc, kBackward);
  EXPECT_TRUE(pool->directionUI->sceneObject().activeSelf());
  runSeconds(1);
  float alpha = pool->directionUI->_mc.a;
  EXPECT_NEAR(alpha, 1 - 1.0f / 6, 0.02f);
  releaseAt(0, 0);
  EXPECT_NEAR(arrow.localEulerAngles().z, 0, 1e-3f);
  EXPECT_EQ(pool->directionUI->_mc, (Color{kBackward.r, kBackward.g, kBackward.b, alpha}));  // not woken again
  runSeconds(5.5);
  EXPECT_FALSE(pool->directionUI->sceneObject().activeSelf());
}

TEST_F(ShiftKnobTest, DraggingFollowsTheGateAndSnapsIntoColumns) {
  build(false);
  // Straight up from the centre is blocked: the centre is no column.
  dragThrough({{0, 30}, {0, 60}});
  EXPECT_EQ(knob->Knob->localPosition().y, 0);
  // Across the channel to the right column (within the drag margin), then up: forward, all-wheel.
  dragThrough({{20, 0}, {36, 0}, {36, 0}, {36, 20}, {36, 60}, {36, 70}});
  EXPECT_FLOAT_EQ(knob->Knob->localPosition().x, 40);  // snapped on leaving the channel
  EXPECT_FLOAT_EQ(knob->Knob->localPosition().y, 60);  // clamped to the travel
  EXPECT_EQ(knob->column, 3);
  EXPECT_EQ(vehicle->direction, 1);
  EXPECT_EQ(vehicle->driveType, DriveType::AllWheel);
  // Released in gear it stays there; released in neutral it springs back to the centre.
  runSeconds(1);
  EXPECT_FLOAT_EQ(knob->Knob->localPosition().y, 60);
  dragThrough({{40, 20}, {40, 0}});
  EXPECT_EQ(vehicle->direction, 0);
  runSeconds(1);
  EXPECT_EQ(knob->Knob->localPosition().x, 0);
  EXPECT_EQ(knob->Knob->localPosition().y, 0);
  EXPECT_FALSE(knob->enabled());
}

TEST_F(ShiftKnobTest, TheKnobFollowsTheFingerThatGrabbedItNotTheFirstOnTheScreen) {
  for (bool extraAxles : {false, true}) {
    SCOPED_TRACE(extraAxles ? "three columns" : "two columns");
    restartEngine();
    build(extraAxles);
    holdBrake(1);  // the first touch on the screen, far below the gate
    dragThrough({{20, 0}, {40, 0}, {40, 30}, {40, 70}}, 2);
    EXPECT_EQ(knob->column, 3);
    EXPECT_EQ(vehicle->direction, 1);
    EXPECT_EQ(vehicle->driveType, DriveType::AllWheel);
    // Down again to neutral and the left column, a second finger tapping the knob on the way:
    // the grabbing finger keeps it.
    dragThrough({{40, 30}, {40, 0}, {0, 0}, {-40, 0}, {-40, -30}, {-40, -70}}, 3, [&] {
      if (knob->Knob->localPosition().x == 0) {
        engine->input().queuePointerDown(4, screen({0, 0}));
        runFrames(1);
        engine->input().queuePointerUp(4, screen({0, 0}));
      }
    });
    EXPECT_EQ(knob->column, 1);
    EXPECT_EQ(vehicle->direction, -1);
    EXPECT_EQ(vehicle->driveType, DriveType::Rear);
    EXPECT_FALSE(knob->moving);
  }
}

TEST_F(ShiftKnobTest, AGrabWithoutAFingerMovesNothingAndAFingerLiftedElsewhereReleases) {
  build(false);
  holdBrake(1);
  knob->StartMove();  // a script's call: no finger began on the knob
  runFrames(3);
  EXPECT_EQ(knob->Knob->localPosition(), (Vec3{0, 0, 0}));
  knob->StopMove();
  // The knob's press is lost (its control was switched off): the finger lifting still lets go.
  engine->input().queuePointerDown(2, screen({0, 0}));
  runFrames(1);
  ASSERT_TRUE(knob->moving);
  knob->Knob->sceneObject().getComponent<EventTrigger>()->setEnabled(false);
  engine->input().queuePointerUp(2, screen({0, 0}));
  runFrames(2);
  EXPECT_FALSE(knob->moving);
}

TEST_F(ShiftKnobTest, AReleaseAboveTheGrabSpeedIsRefusedAndKeepsTheGear) {
  build(false);
  dragThrough({{40, 0}, {40, 30}, {40, 60}});  // forward, standing
  ASSERT_EQ(vehicle->direction, 1);
  // Grabbed at standstill, released into reverse after the truck got rolling.
  dragThrough({{40, 30}, {40, 0}, {40, -30}, {40, -60}}, 1, [&] {
    vehicle->rigidbody()->setVelocity({0, 0, 10});  // 36 km/h
  });
  EXPECT_EQ(vehicle->direction, 1);
  EXPECT_EQ(knob->directon, 1);
  EXPECT_TRUE(knob->TooFast->activeSelf());
  EXPECT_EQ(sounded(), &nearMiss);
  EXPECT_EQ(knob->Knob->localPosition(), (Vec3{40, 60, 0}));  // back in the gear it stands in
  // From neutral, a refused release springs back to the centre and stays in neutral.
  vehicle->rigidbody()->setVelocity({0, 0, 0});
  runFrames(2);
  dragThrough({{40, 30}, {40, 0}});
  ASSERT_EQ(vehicle->direction, 0);
  runSeconds(1);
  dragThrough({{40, 0}, {40, 30}, {40, 60}}, 1, [&] { vehicle->rigidbody()->setVelocity({0, 0, 10}); });
  EXPECT_EQ(vehicle->direction, 0);
  runSeconds(1);
  EXPECT_EQ(knob->Knob->localPosition(), (Vec3{0, 0, 0}));
}

// The gamepad's right stick moves the knob as a finger would: pushed, it grabs; held, it drags
// through the gate; let go, it releases.
struct StickStroke {
  const char* what;
  bool extraAxles;
  std::vector<std::array<float, 3>> pushes;  // stick x, stick y (SDL's: down is +), seconds
  int direction, column;
};

TEST_F(ShiftKnobTest, TheRightStickShiftsThroughTheGateLikeAFinger) {
  const StickStroke strokes[] = {
      {"right, then up", false, {{1, 0, 0.4f}, {0, -1, 0.5f}}, 1, 3},
      {"up and right at once", false, {{0.7f, -0.7f, 1.0f}}, 1, 3},
      {"left, then down", false, {{-1, 0, 0.4f}, {0, 1, 0.5f}}, -1, 1},
      {"straight up, no middle column", false, {{0, -1, 1.0f}}, 0, 0},
      {"half a push up the right column is neutral", false, {{1, 0, 0.4f}, {0, -0.6f, 0.2f}}, 0, 3},
      {"straight up the middle", true, {{0, -1, 0.5f}}, 1, 2},
      {"right, then down", true, {{1, 0, 0.4f}, {0, 1, 0.5f}}, -1, 3},
  };
  for (const StickStroke& s : strokes) {
    SCOPED_TRACE(s.what);
    restartEngine();
    build(s.extraAxles);
    for (const auto& [x, y, seconds] : s.pushes) {
      engine->input().setGamepadAxis("rightx", x);
      engine->input().setGamepadAxis("righty", y);
      runSeconds(seconds);
      EXPECT_TRUE(knob->moving);
    }
    EXPECT_EQ(vehicle->direction, 0);  // nothing shifts before the stick is let go
    engine->input().setGamepadAxis("rightx", 0);
    engine->input().setGamepadAxis("righty", 0);
    runFrames(1);
    EXPECT_FALSE(knob->moving);
    EXPECT_EQ(vehicle->direction, s.direction);
    EXPECT_EQ(knob->column, s.column);
    runSeconds(1);
    if (s.direction == 0) {
      EXPECT_EQ(knob->Knob->localPosition(), (Vec3{0, 0, 0}));  // sprung back, idle
    }
    EXPECT_FALSE(knob->enabled());
  }
}

// A keyboard player shifts with one key per gear, under the rules a finger keeps.
TEST_F(ShiftKnobTest, GearKeysShiftStraightIntoTheirGearOnlyNearStandstill) {
  for (bool extraAxles : {false, true}) {
    SCOPED_TRACE(extraAxles ? "three columns" : "two columns");
    restartEngine();
    build(extraAxles);
    auto press = [&](const std::string& key) {
      engine->input().queueKeyDown(key);
      runFrames(1);
      engine->input().queueKeyUp(key);
      runFrames(1);
    };
    struct Step {
      const char* key;
      int direction, column;
      DriveType drive;
    };
    const Step steps[] = {
        {"1", 1, 3, DriveType::AllWheel},  {"2", 1, 1, DriveType::Rear},
        {"N", 0, 1, DriveType::Rear},  // the axles stay as they were
        {"R", -1, 3, DriveType::AllWheel}, {"2", 1, 1, DriveType::Rear},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.key);
      press(step.key);
      runSeconds(1);  // neutral springs back to the centre meanwhile
      EXPECT_EQ(vehicle->direction, step.direction);
      EXPECT_EQ(knob->column, step.column);
      EXPECT_EQ(vehicle->driveType, step.drive);
      EXPECT_EQ(vehicle->extraAxlesDriven, extraAxles ? step.column == 3 : vehicle->extraAxlesDriven);
    }
    // Rolling: refused with the warning, the gear stays (forward, rear axle only).
    vehicle->rigidbody()->setVelocity({0, 0, 10});
    runFrames(2);
    press("R");
    EXPECT_EQ(vehicle->direction, 1);
    EXPECT_TRUE(knob->TooFast->activeSelf());
    EXPECT_EQ(sounded(), &nearMiss);
    // Standing again, a finger holding the knob keeps it: the key waits for its own press.
    vehicle->rigidbody()->setVelocity({0, 0, 0});
    runFrames(2);
    const Vec3 at = knob->Knob->localPosition();
    engine->input().queuePointerDown(1, screen({at.x, at.y}));
    runFrames(1);
    ASSERT_TRUE(knob->moving);
    press("1");
    EXPECT_EQ(knob->column, 1);
    // Outside the cab the keys mean nothing to the knob.
    engine->input().queuePointerUp(1, screen({at.x, at.y}));
    runFrames(1);
    engine->input().setContext(InputContext::OnFoot);
    press("R");
    EXPECT_EQ(vehicle->direction, 1);
  }
}

TEST_F(ShiftKnobTest, TheStickKeepsTheGrabRulesAndSharesTheKnobWithNoFinger) {
  build(false);
  auto stick = [&](float x, float y, double seconds) {
    engine->input().setGamepadAxis("rightx", x);
    engine->input().setGamepadAxis("righty", y);
    runSeconds(seconds);
  };
  // Moving: the push is refused once, with the warning, however long the stick is held.
  vehicle->rigidbody()->setVelocity({0, 0, 10});  // 36 km/h
  runFrames(2);
  int sounds = knob->_ssound->playCount();
  stick(1, 0, 1);
  EXPECT_FALSE(knob->moving);
  EXPECT_TRUE(knob->TooFast->activeSelf());
  EXPECT_EQ(sounded(), &nearMiss);
  EXPECT_EQ(knob->_ssound->playCount(), sounds + 1);
  stick(0, 0, 0.1);
  EXPECT_EQ(vehicle->direction, 0);
  EXPECT_EQ(knob->_ssound->playCount(), sounds + 1);  // letting go of a refused push says nothing

  // Standing: into forward; a finger tapping and lifting on the knob meanwhile changes nothing.
  vehicle->rigidbody()->setVelocity({0, 0, 0});
  runFrames(2);
  stick(1, 0, 0.4);
  engine->input().queuePointerDown(2, screen({40, 0}));
  runFrames(1);
  engine->input().queuePointerUp(2, screen({40, 0}));
  stick(0, -1, 0.5);
  ASSERT_TRUE(knob->moving);
  stick(0, 0, 0.05);
  EXPECT_EQ(vehicle->direction, 1);
  EXPECT_EQ(knob->column, 3);

  // Down towards reverse while the truck gets rolling: the release is refused, the gear stays.
  stick(0, 1, 0.3);
  for (int i = 0; i < 24; ++i) {
    vehicle->rigidbody()->setVelocity({0, 0, 10});
    stick(0, 1, 1.0 / 60);
  }
  vehicle->rigidbody()->setVelocity({0, 0, 10});
  stick(0, 0, 1.0 / 60);
  EXPECT_EQ(vehicle->direction, 1);
  EXPECT_EQ(knob->Knob->localPosition(), (Vec3{40, 60, 0}));
  EXPECT_TRUE(knob->TooFast->activeSelf());

  // While a finger drags the knob the stick does nothing, and the finger keeps its release.
  vehicle->rigidbody()->setVelocity({0, 0, 0});
  runFrames(2);
  dragThrough({{40, 30}, {40, 0}, {40, -30}, {40, -70}}, 1, [&] {
    engine->input().setGamepadAxis("righty", -1);  // pushing up against the finger
  });
  EXPECT_EQ(vehicle->direction, -1);
  stick(0, 0, 0.05);
  EXPECT_EQ(vehicle->direction, -1);
  EXPECT_FALSE(knob->moving);
}

TEST(KnobVisualTest, TrailsTheKnobWithoutOvershootAtAnyFrameTime) {
  for (float dt : {1.0f / 120, 1.0f / 60, 1.0f / 20, 0.1f, 0.2f, 1.0f / 3, 1.0f}) {
    SCOPED_TRACE(dt);
    EngineConfig cfg;
    cfg.echoLog = false;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    ASSERT_TRUE(engine.openStore());
    engine.scenes().startEmpty("Test");
    Transform& knob = engine.scene().createObject("Knob").transform();
    auto& visual = engine.scene().createObject("Visual").addComponent<KnobVisual>();
    visual.Knob = &knob;
    knob.setPosition({100, -50, 0});
    float gap = 1e9f;
    for (int i = 0; i < 200; ++i) {
      engine.runFrame(dt);
      Vec3 p = visual.transform().position();
      float now = (knob.position() - p).length();
      ASSERT_LE(now, gap + 1e-3f) << "frame " << i;  // never swings past or away
      ASSERT_GE(p.x, -1e-3f) << "frame " << i;
      ASSERT_LE(p.x, 100 + 1e-3f) << "frame " << i;
      gap = now;
    }
    EXPECT_LT(gap, 0.01f);
  }
}

// The real test-drive yard, every vehicle of the catalogue: each column of its gate engages
// forward and reverse when dragged there by a finger, a thumb resting on BRAKE meanwhile.
class KnobOnEveryVehicleTest : public ::testing::Test {
 protected:
  void start(int car) {
    engine = startGame("DriveTest", car);
    ASSERT_NE(engine, nullptr);
    for (int i = 0; i < 30; ++i) engine->runFrame(1.0f / 60);
    knob = engine->scene().findPath("Canvas/ShiftPanel")->getComponent<ShiftKnob>();
    ASSERT_NE(knob, nullptr);
    vehicle = knob->_vehicle.get();
    ASSERT_NE(vehicle, nullptr);
  }
  Vec2 screen(Vec2 local) const {
    Vec3 w = knob->transform().transformPoint({local.x, local.y, 0});
    return {w.x, w.y};
  }
  /// A straight finger stroke from the knob to a panel-local point, over half a second.
  void stroke(int finger, Vec2 to) {
    Vec3 k = knob->Knob->position();
    Vec2 from{k.x, k.y}, end = screen(to);
    engine->input().queuePointerDown(finger, from);
    engine->runFrame(1.0f / 60);
    for (int i = 1; i <= 30; ++i) {
      engine->input().queuePointerMove(finger, from + (end - from) * (static_cast<float>(i) / 30));
      engine->runFrame(1.0f / 60);
    }
    engine->input().queuePointerUp(finger, end);
    engine->runFrame(1.0f / 60);
  }
  std::unique_ptr<Engine> engine;
  ShiftKnob* knob = nullptr;
  VehicleController* vehicle = nullptr;
};

TEST_F(KnobOnEveryVehicleTest, EveryColumnEngagesBothWays) {
  struct Column {
    const char* name;
    float side;  // -1 left, 0 middle, 1 right
    int column;
    DriveType drive;
  };
  const Column columns[] = {
      {"left", -1, 1, DriveType::Rear}, {"middle", 0, 2, DriveType::AllWheel}, {"right", 1, 3, DriveType::AllWheel}};
  int vehicles = 0, threeColumn = 0;
  for (int car = 0; car < 16; ++car) {
    if (!std::filesystem::exists(findContentDir() / "garage/shared/vehicles" /
                                 ("vehicle_" + std::to_string(car) + ".json")))
      break;
    start(car);
    ++vehicles;
    threeColumn += knob->_3Axle;
    Transform* brake = engine->scene().findPath("Canvas/Controls/Brake")->rectTransform();
    ASSERT_NE(brake, nullptr);
    engine->input().queuePointerDown(1, {brake->position().x, brake->position().y});
    engine->runFrame(1.0f / 60);
    float h = knob->HoriLimit;
    for (const Column& c : columns) {
      if (c.side == 0 && !knob->_3Axle) continue;
      for (float way : {1.0f, -1.0f}) {
        SCOPED_TRACE(::testing::Message()
                     << "vehicle " << car << ", " << c.name << " column, " << (way > 0 ? "forward" : "reverse"));
        // A diagonal flick past the corner of the gate, as a thumb does it.
        stroke(2, {c.side * (h + 15), way * 80});
        EXPECT_EQ(knob->column, c.column);
        EXPECT_EQ(vehicle->direction, static_cast<int>(way));
        EXPECT_EQ(vehicle->driveType, c.drive);
        if (knob->_3Axle) {
          EXPECT_EQ(vehicle->extraAxlesDriven, c.column == 3);
        }
        // Back to the channel and let it spring to the centre.
        stroke(2, {c.side * h, 0});
        EXPECT_EQ(vehicle->direction, 0);
        for (int i = 0; i < 60; ++i) engine->runFrame(1.0f / 60);
        EXPECT_EQ(knob->Knob->localPosition(), (Vec3{0, 0, 0}));
      }
    }
  }
  EXPECT_EQ(vehicles, 7);
  EXPECT_EQ(threeColumn, 3);
}

}  // namespace
}  // namespace snow::test
