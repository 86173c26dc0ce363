// The gear knob: gate logic, thresholds, refused grabs and the drive display.
#include <gtest/gtest.h>

#include "app/game.h"
#include "platform/audio/audio_source.h"
#include "platform/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/ui/graphics.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/CarUIPool.h"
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
    knob->Knob = scene().createObject("Knob", &panel, true).rectTransform();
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

  /// Puts the logical knob at (x, y) and releases it there.
  void releaseAt(float x, float y) {
    knob->Knob->setLocalPosition({x, y, 0});
    knob->StopMove();
  }
  /// Drags the knob as a finger would: pointer to each panel-local point in turn, one frame each.
  void dragThrough(std::initializer_list<Vec2> points) {
    knob->StartMove();
    Transform& panel = knob->transform();
    engine->input().queuePointerDown(1, {0, 0});
    for (Vec2 p : points) {
      Vec3 w = panel.transformPoint({p.x, p.y, 0});
      engine->input().queuePointerMove(1, {w.x, w.y});
      runFrames(1);
    }
    engine->input().queuePointerUp(1, {0, 0});
    knob->StopMove();
    runFrames(1);
  }

  /// The clip the knob sounded last, or nullptr.
  const AudioClip* sounded() const { return knob->_ssound->lastOneShot(); }

  Sprite two{"gate2"}, three{"gate3"};
  AudioClip click{"click"}, engage{"engage"}, nearMiss{"nearMiss"};
  VehicleController* vehicle = nullptr;
  CarUIPool* pool = nullptr;
  ShiftKnob* knob = nullptr;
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
  vehicle->rigidbody()->setVelocity({0, 0, 10});  // 36 km/h
  runFrames(2);
  ASSERT_GE(vehicle->speed(), 7.0f);
  knob->StartMove();
  EXPECT_FALSE(knob->moving);
  EXPECT_TRUE(knob->TooFast->activeSelf());
  runSeconds(2);
  vehicle->rigidbody()->setVelocity({0, 0, 10});
  runFrames(1);
  knob->StartMove();  // again: the three seconds start anew
  runSeconds(2);
  EXPECT_TRUE(knob->TooFast->activeSelf());
  runSeconds(1.2);
  EXPECT_FALSE(knob->TooFast->activeSelf());
  EXPECT_EQ(vehicle->direction, 0);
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

}  // namespace
}  // namespace snow::test
