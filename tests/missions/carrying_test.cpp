// The carrying rules and the crash rule on the vehicle.
#include <gtest/gtest.h>

#include "tests/missions/mission_fixture.h"

namespace snow::test {
namespace {

// Puts a vehicle under one licence at a time and checks what can fail the level: speed, the
// patient's time, sunlight on a heat load, or a crash. The first three show on one shared bar,
// while a crash goes straight into the vehicle's onCollision. The timed tests set a state, run to
// just short of the expected moment, then run a little further to cross it.
class CarryingTest : public MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    buildLevel();
    buildVehicle();
    buildCarrying();
    // One frame lets the new components start before a test loads anything.
    runFrames(1);
  }
  bool failed() const { return ge->FailLayer->activeSelf(); }
  Image& bar() const { return *hcl->FailBar; }
  SceneObject& frame() const { return hcl->FailBar->transform().parent()->sceneObject(); }
  // Builds a collision from a closing speed and a number of contacts; the contacts themselves keep
  // their default values.
  Collision hit(float relativeSpeed, int contacts = 1) const {
    Collision c;
    c.relativeSpeed = relativeSpeed;
    c.contacts.resize(static_cast<std::size_t>(contacts));
    return c;
  }
};

TEST_F(CarryingTest, TheSpeedRuleFailsOnlyStrictlyAboveTwiceTheLimit) {
  load(Licences::H);
  EXPECT_TRUE(hcl->SpeedLimitObject->activeSelf());
  EXPECT_FALSE(hcl->PaitentLife->activeSelf());
  EXPECT_TRUE(car->carrying);
  EXPECT_FLOAT_EQ(car->speedLimit, 30);
  drive(60);
  runSeconds(10);
  EXPECT_FLOAT_EQ(hcl->FailFiller, 0);
  EXPECT_FALSE(failed());
  // Just above twice the limit of 30, the bar takes about two seconds to fill: it is past 0.85
  // after 1.8 s and full by 2.1 s.
  drive(61);
  runSeconds(1.8);
  EXPECT_FALSE(failed());
  EXPECT_GT(bar().fillAmount(), 0.85f);
  runSeconds(0.3);
  EXPECT_TRUE(failed()) << hcl->FailFiller << " " << car->speed();
  EXPECT_FALSE(ge->Restart->activeSelf());
  EXPECT_FALSE(inCar->activeSelf());
}

TEST_F(CarryingTest, AFullSpeedBarDrainsInTenSecondsAndTheNeedleShowsThreeTimesTheLimit) {
  load(Licences::H);
  drive(45);  // the needle's travel is 0..90 km/h
  // 45 of 90 km/h is half of the 300 units of travel, so 150. At 200 km/h the needle stops at the
  // end.
  EXPECT_NEAR(hcl->VelocityNeedle->anchoredPosition().x, 150, 0.5f);
  EXPECT_FLOAT_EQ(hcl->VelocityNeedle->anchoredPosition().y, 12);
  drive(200);
  EXPECT_FLOAT_EQ(hcl->VelocityNeedle->anchoredPosition().x, 300);
  // The bar loses a tenth a second: 0.9 is down to 0.05 after 8.5 s and would pass zero after 9 s,
  // where it is held.
  hcl->FailFiller = 0.9f;
  drive(0);
  runSeconds(8.5);
  EXPECT_GT(hcl->FailFiller, 0);
  runSeconds(0.6);
  EXPECT_FLOAT_EQ(hcl->FailFiller, 0);
  EXPECT_FALSE(failed());
}

TEST_F(CarryingTest, ThePatientsNinetySecondsRunOutAndALaterLegStartsFromWhatIsLeft) {
  load(Licences::H, true);
  EXPECT_TRUE(hcl->PaitentLife->activeSelf());
  EXPECT_FALSE(hcl->SpeedLimitObject->activeSelf());
  EXPECT_FLOAT_EQ(hcl->patientLifeStart, 90);
  EXPECT_NEAR(bar().fillAmount(), 1, 0.01f);
  runSeconds(30);
  // 30 of the 90 seconds are used by now. The 20 s spent inactive cost nothing, so the next leg
  // starts from 60, and the bar is full again because it is measured against that new start.
  hcl->sceneObject().setActive(false);  // unloaded at the hospital
  runSeconds(20);
  load(Licences::H, true);
  EXPECT_NEAR(hcl->patientLifeStart, 60, 0.1f);
  EXPECT_NEAR(bar().fillAmount(), 1, 0.01f);
  runSeconds(59.8);
  EXPECT_FALSE(failed());
  runSeconds(0.3);
  EXPECT_TRUE(failed());
}

TEST_F(CarryingTest, TheHeatRuleCountsShadeByAnyColliderOnTheMask) {
  constexpr int kShadeLayer = 3, kOtherLayer = 4;
  // The mask holds layers 0 and 3 but not 4, so the same roof gives shade or not by its layer
  // alone.
  hcl->_lm = (1 << 0) | (1 << kShadeLayer);
  SceneObject& roof = object("Roof");
  roof.transform().setPosition({0, 10, 0});
  roof.addComponent<BoxCollider>().size = {10, 1, 10};
  SceneObject& rack = object("Rack", &car->sceneObject());
  rack.transform().setLocalPosition({0, 0.8f, 0});
  rack.addComponent<BoxCollider>().size = {2, 0.2f, 2};
  struct Case {
    const char* what;
    int roofLayer;
    bool roofOn, rackOn, lit;
  } cases[] = {
      {"a roof on a shade layer", kShadeLayer, true, false, false},
      {"a roof on a layer the ray ignores", kOtherLayer, true, false, true},
      {"a child collider of the vehicle", kOtherLayer, false, true, false},
      {"open sky", kOtherLayer, false, false, true},
  };
  load(Licences::E);
  EXPECT_TRUE(hcl->ExplosionHeat->activeSelf());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roof.layer = c.roofLayer;
    roof.setActive(c.roofOn);
    rack.setActive(c.rackOn);
    // Each case restarts from the middle, so the bar can move either way: 3 s of sun add 3 / 60
    // and give 0.55, 3 s of shade take 3 / 30 and give 0.4.
    hcl->FailFiller = 0.5f;
    runSeconds(3);
    EXPECT_EQ(hcl->Ray->activeSelf(), c.lit);
    EXPECT_EQ(hcl->HeatIcon->color, c.lit ? HumanCarryLicence::kSunColor : HumanCarryLicence::kShadeColor);
    EXPECT_NEAR(hcl->FailFiller, c.lit ? 0.55f : 0.4f, 0.01f);
  }
  // One minute of sunlight fails the level.
  hcl->FailFiller = 0;
  // The last case left roof and rack off, so the load still stands in the sun.
  runSeconds(59.5);
  EXPECT_FALSE(failed());
  runSeconds(0.7);
  EXPECT_TRUE(failed());
}

TEST_F(CarryingTest, LicenceCHidesTheBarAndOnlyTheCrashRuleApplies) {
  hcl->FailFiller = 0.25f;
  load(Licences::C);
  EXPECT_FALSE(frame().activeSelf());
  EXPECT_FALSE(hcl->SpeedLimitObject->activeSelf());
  EXPECT_FALSE(hcl->PaitentLife->activeSelf());
  EXPECT_FALSE(hcl->ExplosionHeat->activeSelf());
  // Loading under this licence leaves the filler as it was, neither reset nor advanced.
  EXPECT_FLOAT_EQ(hcl->FailFiller, 0.25f);
  drive(200);
  runSeconds(5);
  EXPECT_FALSE(failed());
  car->onCollision(hit(50));
  EXPECT_TRUE(failed());
}

TEST_F(CarryingTest, TheCrashRuleFailsAtOrAboveTheLimitWhileCarrying) {
  struct Case {
    const char* what;
    bool carrying;
    float kmh, relativeSpeed;
    int contacts;
    bool fails;
  } cases[] = {
      {"at the limit", true, 30, 5, 1, true},
      {"below the limit", true, 29, 5, 1, false},
      {"a touch below the controller's minimum force", true, 50, 1.9f, 1, false},
      {"no contact point", true, 50, 5, 0, false},
      {"not carrying", false, 50, 5, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car->carrying = c.carrying;
    car->speedLimit = 30;
    drive(c.kmh);
    // A case that failed leaves the fail layer shown, and failed() would report it again for the
    // next case, so the state is put back by hand.
    ge->FailLayer->setActive(false);
    audio->setActive(true);
    car->onCollision(hit(c.relativeSpeed, c.contacts));
    EXPECT_EQ(failed(), c.fails);
  }
}

}  // namespace
}  // namespace snow::test
