// The cab's instruments, the HUD bar, the lamps, exhaust and hints, on a vehicle whose speed,
// engine speed and fuel the test sets.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "app/game.h"
#include "core/prefs_store.h"
#include "missions/GameEngine.h"
#include "platform/content/check_content.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/DirectonAnimation.h"
#include "vehicle/Egz.h"
#include "vehicle/EmissiveManager.h"
#include "vehicle/GasAnimatiion.h"
#include "vehicle/HudManager.h"
#include "vehicle/HudToggler.h"
#include "vehicle/InterriorDashboard.h"
#include "vehicle/MaxEngineRotator.h"
#include "vehicle/ScreenParaziter.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

// Puts a bare vehicle at a chosen speed, engine speed and fuel level and checks what the needles,
// HUD bar, lamps, exhaust and on-screen hints make of it. DashboardTest supplies the vehicle and
// small object helpers; HudTest and LampsTest build on it with a wired-up bar and with lamp
// materials next to a level object. Components with references to fill typically go onto an
// inactive object, which is switched on when they are complete. Time passes only through the
// frames a test steps, so the expected values follow from frame counts. The closing test runs the
// content check on written scenes.
class DashboardTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  /// A floating vehicle tagged "Player": `kmh` through its body, idling at `rpmShare` of its
  /// maximum engine speed, with `fuel` of 100 in the tank.
  VehicleController& vehicle(float kmh, float rpmShare, float fuel) {
    // The choice of vehicle and its fuel are saved before the car goes active, so that it starts
    // with this tank: 40 here shows as 0.4 on the gauge.
    keys::CarId.set(engine->prefs(), 0);
    keys::fuel(0).set(engine->prefs(), fuel);
    SceneObject& car = scene().createObject("Truck");
    car.tag = "Player";
    car.setActive(false);
    auto& body = car.addComponent<Rigidbody>();
    // With no gravity and, below, no air drag, nothing slows the body, and the speed set at the
    // end holds.
    body.useGravity = false;
    car.addComponent<BoxCollider>();
    auto& v = car.addComponent<VehicleController>();
    v.maxSpeed = 90;
    v.airDrag = 0;
    v.maxEngineRpm = 2000;
    // Without throttle the engine stays at idle speed, so idling at 2000 x 0.5 = 1000 gives an
    // engine share of one half.
    v.idleRpm = 2000 * rpmShare;
    car.setActive(true);
    // The body works in metres per second: 90 km/h becomes 25.
    body.setVelocity({0, 0, kmh / 3.6f});
    return v;
  }
  SceneObject& part(const std::string& name, SceneObject* parent) { return scene().createObject(name, parent); }
  SceneObject& ui(const std::string& name) { return scene().createObject(name, nullptr, true); }
};

TEST_F(DashboardTest, NeedlesReachTheirLimitsAtFullScaleAndALimitOfZeroLeavesANeedleAlone) {
  VehicleController& car = vehicle(90, 1, 100);
  SceneObject& cab = part("Cab", &car.sceneObject());
  SceneObject& speed = part("Speed", &cab);
  SceneObject& rpm = part("Rpm", &cab);
  SceneObject& fuel = part("Fuel", &cab);
  cab.setActive(false);
  auto& d = cab.addComponent<InterriorDashboard>();
  d._SpeedNeedle = &speed.transform();
  d._RpmNeedle = &rpm.transform();
  d._fuelNeedle = &fuel.transform();
  d._speedLimit = 240;
  d._rpmlimit = 270;
  d._fuellimit = 0;  // off: the scene's rotation stays
  // The axes the dashboard does not drive keep the scene's values.
  d._speedrotate = {0, 90, 0};
  fuel.transform().setLocalEulerAngles({30, 0, 0});
  cab.setActive(true);
  runFrames(3, 0.02f);
  EXPECT_EQ(d._car.get(), &car);
  EXPECT_NEAR(car.speed(), 90, 0.01f);
  // A speed of 90 out of 90 turns the needle by the whole limit of 240; the full engine speed
  // likewise gives 270 below.
  EXPECT_NEAR(d._speedrotate.x, 240, 0.05f);
  EXPECT_NEAR(d._speedrotate.y, 90, 1e-4f);
  EXPECT_NEAR(d._rpmrotate.x, 270, 0.05f);
  // A limit of 0 means that the needle's transform is not written at all, so the 30 degrees set
  // above survive while the stored angle stays 0.
  EXPECT_NEAR(fuel.transform().localEulerAngles().x, 30, 1e-3f);
  EXPECT_FLOAT_EQ(d._fuelrotate.x, 0);
  // The whole stored rotation is what the needle shows.
  Vec3 shown = speed.transform().localRotation() * Vec3::forward();
  // Compares directions instead of angles, because 240 degrees about x can be read back as a
  // different but equal set of Euler angles.
  Vec3 wanted = Quat::euler({240, 90, 0}) * Vec3::forward();
  EXPECT_NEAR(distance(shown, wanted), 0, 1e-3f);
  // Switched on, the fuel needle follows the tank.
  d._fuellimit = 80;
  car.tankLevel = 25;
  runFrames(1, 0.02f);
  // A quarter of the tank: 25 / 100 x 80 = 20.
  EXPECT_NEAR(d._fuelrotate.x, 20, 1e-3f);
}

TEST_F(DashboardTest, ANeedleSwitchedOnWithoutItsTransformFailsWithOneLineAndTheRestRuns) {
  VehicleController& car = vehicle(45, 0.5f, 100);
  SceneObject& cab = part("Cab", &car.sceneObject());
  SceneObject& rpm = part("Rpm", &cab);
  cab.setActive(false);
  auto& d = cab.addComponent<InterriorDashboard>();
  d._RpmNeedle = &rpm.transform();
  d._rpmlimit = 200;
  d._speedLimit = 100;  // no needle set
  cab.setActive(true);
  runFrames(5, 0.02f);
  EXPECT_TRUE(
      logHas("NullReferenceException in Truck/Cab (InterriorDashboard.onFrame): field _SpeedNeedle is not set"));
  // The vehicle drives on: the level stays playable.
  EXPECT_GT(car.tripTimer, 0.05f);
}

TEST_F(DashboardTest, TheVehicleCameraLooksTenDegreesIntoAFullLockInTheCabAndFollowsOutside) {
  VehicleController& car = vehicle(0, 0.5f, 100);
  SceneObject& eye = part("InCamPos", &car.sceneObject());
  eye.transform().setLocalPosition({-0.5f, 1.8f, 1});
  SceneObject& rig = part("CarCamRig", nullptr);
  Camera& camera = rig.addComponent<Camera>();
  auto& follow = rig.addComponent<FollowCamera>();
  follow.target = &car.transform();
  car.followCamera = &follow;
  SceneObject& cab = part("Cab", &car.sceneObject());
  cab.setActive(false);
  auto& d = cab.addComponent<InterriorDashboard>();
  d._camrotate = {5, 0, 0};  // the scene's pitch, kept
  cab.setActive(true);
  runFrames(2, 0.02f);
  // Nothing assigned a camera to the dashboard; it has found the vehicle's own during these
  // frames.
  EXPECT_EQ(d._cam.get(), &camera);
  // In the cab, as the camera button puts it: at the eye point, its follow camera off.
  follow.setEnabled(false);
  rig.transform().setParent(&eye.transform(), false);
  rig.transform().setLocalPosition({});
  struct Case {
    float steering, yaw;
  };
  for (Case c : {Case{1, 10}, Case{-1, -10}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "steering " << c.steering);
    car.setSteering(c.steering);
    // Two seconds, enough for the wheels to reach the requested lock. The assertion after it makes
    // sure of that before the yaw is judged.
    runFrames(100, 0.02f);
    ASSERT_NEAR(car.frontSteerAngle(), c.steering * car.steeringLimit(), 1e-3f);
    const Vec3 turned = rig.transform().localEulerAngles();
    // The angle may be read back as 350 instead of -10; the remainder by 360 makes both count as
    // the same yaw.
    EXPECT_NEAR(std::remainder(turned.y - c.yaw, 360.0f), 0, 1e-3f);
    EXPECT_NEAR(turned.x, 5, 1e-3f);
  }
  // Outside again, turned into a bend: the follow camera's look at the truck is what shows.
  car.setSteering(1);
  // The rig leaves the eye point before its follow camera is switched on again, the reverse of the
  // steps into the cab.
  rig.transform().setParent(nullptr);
  follow.setEnabled(true);
  runFrames(100, 0.02f);
  const Vec3 toTruck = (car.transform().position() - rig.transform().position()).normalized();
  // Above 0.99 the view is within about 8 degrees of the truck. The cab's 10 degree turn, if still
  // applied, would give about 0.985 and fail.
  EXPECT_GT(dot(rig.transform().forward(), toTruck), 0.99f);
}

// Borrowed pointers into the scene that hud() builds; they are good only as long as the test's
// engine lives.
struct Hud {
  HudManager* manager;
  HudToggler* toggler;
  ScreenParaziter* fade;
  RectTransform* bar;
  Text* speed;
  Transform* needle;
  Image* fuel;
};

class HudTest : public DashboardTest {
 protected:
  // Everything hangs under a root that stays inactive until the last reference is set. The tests
  // create the vehicle before they call this, so the manager finds one when it starts.
  Hud hud() {
    SceneObject& root = ui("Hud");
    SceneObject& bar = scene().createObject("Bar", &root, true);
    SceneObject& label = scene().createObject("Speed", &bar, true);
    SceneObject& needle = scene().createObject("Needle", &bar, true);
    SceneObject& fuel = scene().createObject("Fuel", &bar, true);
    SceneObject& screen = scene().createObject("Screen", &bar, true);
    root.setActive(false);
    Hud h{};
    h.speed = &label.addComponent<Text>();
    h.fuel = &fuel.addComponent<Image>();
    h.needle = &needle.transform();
    h.bar = bar.transform().asRect();
    auto& overlay = screen.addComponent<RawImage>();
    h.fade = &screen.addComponent<ScreenParaziter>();
    h.fade->_ri = &overlay;
    h.toggler = &bar.addComponent<HudToggler>();
    // The bar rests at uppos when hidden (Lerper 0) and at downpos when shown (Lerper 1).
    h.toggler->uppos = 200;
    h.toggler->downpos = -60;
    h.toggler->speed = 2;  // half a second a slide
    h.toggler->_rt = h.bar;
    h.toggler->_sp = h.fade;
    h.manager = &root.addComponent<HudManager>();
    h.manager->_ht = h.toggler;
    h.manager->_speed = h.speed;
    h.manager->_rpmNeedle = h.needle;
    h.manager->FuelUI = h.fuel;
    root.setActive(true);
    return h;
  }
};

TEST_F(HudTest, AtSceneStartTheBarShowsItsGaugesThenClosesAfterTwentySecondsShown) {
  vehicle(47.9f, 1, 40);
  Hud h = hud();
  runFrames(1, 0.02f);
  EXPECT_TRUE(h.toggler->Open);
  EXPECT_FALSE(h.toggler->permanent);
  runSeconds(0.6, 0.02f);  // slid in
  EXPECT_FLOAT_EQ(h.toggler->Lerper, 1);
  EXPECT_FLOAT_EQ(h.bar->anchoredPosition().y, -60);
  // The speed is cut to whole km/h, not rounded: 47.9 reads 47.
  EXPECT_EQ(h.speed->text, "47");
  // Full engine speed turns the needle by its full 230 degrees.
  EXPECT_NEAR(h.manager->rpmAngle, 230, 1e-3f);
  EXPECT_NEAR(h.needle->localEulerAngles().z, 230, 1e-3f);
  EXPECT_NEAR(h.fuel->fillAmount(), 0.4f, 1e-6f);
  // 20 s of shown time, the slide not counted.
  runSeconds(19.0, 0.02f);
  // So far 19.62 s have run, about half a second of it for the slide, so the 20 s of showing are
  // not yet up.
  EXPECT_TRUE(h.toggler->Open);
  runSeconds(1.2, 0.02f);
  // Now at 20.82 s, past 0.5 s of sliding plus 20 s shown.
  EXPECT_FALSE(h.toggler->Open);
  runSeconds(0.6, 0.02f);
  EXPECT_FLOAT_EQ(h.toggler->Lerper, 0);
  EXPECT_FLOAT_EQ(h.bar->anchoredPosition().y, 200);
  // With the bar closed the toggler switches itself off, so a later opening has to wake it.
  EXPECT_FALSE(h.toggler->enabled());
}

TEST_F(HudTest, TheButtonOpensTheBarToStayAndClosesItAgain) {
  vehicle(10, 0.5f, 100);
  Hud h = hud();
  // Half a second in, 20 s shown and half a second out make 21 s, so by now the bar is closed and
  // its toggler asleep.
  runSeconds(21.5, 0.02f);  // the start's showing is over
  ASSERT_FALSE(h.toggler->Open);
  ASSERT_FALSE(h.toggler->enabled());
  h.manager->ToggleHudBar();
  EXPECT_TRUE(h.toggler->permanent);
  // No frame has run since the press: the button itself restarts the overlay's fade from full.
  EXPECT_TRUE(h.fade->enabled());
  EXPECT_FLOAT_EQ(h.fade->_a, 1);
  // Three times the length of the timed showing, so a bar that is still open can only be there to
  // stay.
  runSeconds(60, 0.02f);
  EXPECT_TRUE(h.toggler->Open);
  EXPECT_FALSE(h.toggler->enabled());  // shown for good, nothing left to do
  EXPECT_FLOAT_EQ(h.bar->anchoredPosition().y, -60);
  // The toggler is asleep while the bar stays open, so this press has to wake it for the slide
  // out.
  h.manager->ToggleHudBar();
  runSeconds(0.6, 0.02f);
  EXPECT_FALSE(h.toggler->Open);
  EXPECT_FLOAT_EQ(h.bar->anchoredPosition().y, 200);
}

TEST_F(HudTest, TheOverlayFadesToSixtyFivePercentInOneAndThreeQuarterSecondsThenRests) {
  vehicle(0, 0.5f, 100);
  Hud h = hud();
  runSeconds(1.0, 0.02f);
  // Alpha falls by 0.2 a second and needs 0.35 / 0.2 = 1.75 s down to 0.65, so the next check, at
  // 1.8 s, finds it at its floor.
  EXPECT_NEAR(h.fade->_a, 1 - 1.0f / 5, 0.01f);
  runSeconds(0.8, 0.02f);
  EXPECT_FLOAT_EQ(h.fade->_a, 0.65f);
  runFrames(2, 0.02f);
  // Having reached the floor, the fade switches itself off and leaves the overlay at that alpha.
  EXPECT_FALSE(h.fade->enabled());
  EXPECT_EQ(h.fade->_ri->color, Color(0, 0, 0, 0.65f));
}

TEST_F(HudTest, AHudWithoutItsFuelGaugeLogsOneLineNamingTheField) {
  vehicle(30, 0.5f, 100);
  Hud h = hud();
  // Cleared after start-up but before any frame, so it is the frame update that meets the empty
  // field.
  h.manager->FuelUI = nullptr;
  runSeconds(1, 0.02f);
  EXPECT_TRUE(logHas("NullReferenceException in Hud (HudManager.onFrame): field FuelUI is not set"));
  // Fifty frames ran, yet the failure was logged once.
  EXPECT_EQ(engine->log().count("HudManager.onFrame"), 1u);
  // The bar itself goes on sliding.
  EXPECT_FLOAT_EQ(h.toggler->Lerper, 1);
}

// Gives the outer and the dashboard lamps three separate textures each, so that glow() can tell
// from the texture which slot a button press has chosen.
class LampsTest : public DashboardTest {
 protected:
  void SetUp() override {
    DashboardTest::SetUp();
    // As content authors them: dark until lit.
    for (Material* m : {&outside, &inside, &heads}) m->setColor(material_property::kEmissionColor, {0, 0, 0, 1});
    // The fixture owns the textures, because the lamp sets only refer to them and glow() compares
    // their addresses.
    for (int i = 0; i < 3; ++i) {
      outMaps.push_back(std::make_unique<Texture>("out" + std::to_string(i)));
      inMaps.push_back(std::make_unique<Texture>("in" + std::to_string(i)));
    }
    SceneObject& car = scene().createObject("Truck");
    SceneObject& lamp = scene().createObject("Lamp", &car);
    car.setActive(false);
    em = &car.addComponent<EmissiveManager>();
    em->_myMay = &outside;
    em->InMat = &inside;
    em->Additional = &heads;
    for (int i = 0; i < 3; ++i) {
      em->_textSet.emplace_back(outMaps[static_cast<std::size_t>(i)].get());
      em->_textSetin.emplace_back(inMaps[static_cast<std::size_t>(i)].get());
    }
    em->lights = {&lamp};
    lamp.setActive(false);
    SceneObject& level = scene().createObject("GameEngine");
    level.setActive(false);
    ge = &level.addComponent<GameEngine>();
    // Only the button methods are wanted, and the tests call them directly; the component's frame
    // update stays out of it.
    ge->setEnabled(false);
    level.setActive(true);
    car.setActive(true);
  }
  /// Emission colour and map of a lamp material: which slot glows, or -1 when dark.
  int glow(const Material& m, const std::vector<std::unique_ptr<Texture>>& maps) const {
    // Only full white counts as lit; any other emission colour is taken as dark.
    if (m.getColor(material_property::kEmissionColor) != Color(1, 1, 1, 1)) return -1;
    for (std::size_t i = 0; i < maps.size(); ++i)
      if (m.getTexture(material_property::kEmissionMap) == maps[i].get()) return static_cast<int>(i);
    // Lit, but with a texture from outside the set: a number that no expected slot can match.
    return 99;
  }
  Material outside{"Lamps"}, inside{"Dash"}, heads{"Heads"};
  std::vector<std::unique_ptr<Texture>> outMaps, inMaps;
  EmissiveManager* em = nullptr;
  GameEngine* ge = nullptr;
};

TEST_F(LampsTest, BrakesAndLightsThroughTheLevelButtons) {
  enum Press { Brake, Release, Lights };
  struct Step {
    const char* what;
    Press press;
    int slot;  // of both lamp materials, -1 dark
    bool heads;
  };
  // Each step starts from the state the one before it left. Slot 0 is lights alone, 1 lights with
  // brakes, 2 brakes alone. In the last step the brake is still pressed, yet switching the lights
  // off leaves the lamps dark.
  const Step steps[] = {
      {"brake, lights off", Brake, 2, false},
      {"release, lights off", Release, -1, false},
      {"lights on", Lights, 0, true},
      {"brake, lights on", Brake, 1, true},
      {"release, lights on", Release, 0, true},
      {"brake again", Brake, 1, true},
      {"lights off while braking", Lights, -1, false},
  };
  for (const Step& s : steps) {
    if (s.press == Brake) ge->PushBrakes();
    else if (s.press == Release) ge->ReleaseBrakes();
    else ge->LightToggle();
    EXPECT_EQ(glow(outside, outMaps), s.slot) << s.what;
    EXPECT_EQ(glow(inside, inMaps), s.slot) << s.what;
    EXPECT_EQ(heads.getColor(material_property::kEmissionColor) == Color(1, 1, 1, 1), s.heads) << s.what;
    EXPECT_EQ(em->lights[0]->activeSelf(), s.heads) << s.what;
  }
  // The fixture never set this reference; the level has found the lamps on its own.
  EXPECT_EQ(ge->_em.get(), em);
}

TEST_F(LampsTest, AMissingEmissionMapFailsThePressAndChangesNothing) {
  em->_textSet[1] = nullptr;
  ge->LightToggle();  // slot 0 is there
  EXPECT_TRUE(em->Lights);
  // The press is called straight from the test and not from a frame, so the error arrives here as
  // an exception and not as a log line.
  EXPECT_THROW(ge->PushBrakes(), NullReferenceError);
  // Both materials still show slot 0, so the missing map is noticed before either of them is
  // touched.
  EXPECT_EQ(glow(outside, outMaps), 0);
  EXPECT_EQ(glow(inside, inMaps), 0);
}

TEST_F(DashboardTest, ExhaustSmokeAndJitterFollowTheEngine) {
  // With the first argument at 0 or below, the result is 0.25 for both 0.5 and 0.9. Above 0 the
  // second argument matters: 1 in the middle, 0 at either end.
  EXPECT_FLOAT_EQ(Egz::engineEffect(0, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Egz::engineEffect(-1, 0.9f), 0.25f);
  EXPECT_FLOAT_EQ(Egz::engineEffect(1, 0.5f), 1);
  EXPECT_FLOAT_EQ(Egz::engineEffect(0.3f, 0), 0);
  EXPECT_FLOAT_EQ(Egz::engineEffect(1, 1), 0);

  VehicleController& car = vehicle(0, 0.5f, 100);
  SceneObject& cab = part("Cab", &car.sceneObject());
  SceneObject& pipe = part("Pipe", &car.sceneObject());
  pipe.transform().setLocalPosition({1, 2, 3});
  cab.transform().setLocalEulerAngles({2, 0, 0});
  // The vehicle is already running, so it is switched off again while the exhaust gets its
  // references.
  car.sceneObject().setActive(false);
  auto& smoke = pipe.addComponent<ParticleSystem>();
  auto& egz = car.sceneObject().addComponent<Egz>();
  egz._egz = &pipe.transform();
  egz._egpart = &smoke;
  egz._BodyBone = &cab.transform();
  egz.ShakeAmout = 0.1f;
  car.sceneObject().setActive(true);
  runFrames(1, 0.02f);  // learns the rest position, jitters from the next frame
  EXPECT_EQ(egz.egzStart, Vec3(1, 2, 3));
  EXPECT_EQ(pipe.transform().localPosition(), Vec3(1, 2, 3));
  // The jitter differs from frame to frame, so the largest offset over 200 frames is kept and
  // tested against both bounds.
  float furthest = 0;
  for (int i = 0; i < 200; ++i) {
    runFrames(1, 0.02f);
    furthest = std::max(furthest, distance(pipe.transform().localPosition(), egz.egzStart));
  }
  EXPECT_NEAR(smoke.startColor.a, 0.01f, 1e-6f);
  // The engine idles without throttle, where the effect is 0.25, so the pipe strays by at most 0.1
  // x 0.25 = 0.025.
  EXPECT_LE(furthest, 0.025f + 1e-5f);
  EXPECT_GT(furthest, 0.015f);  // it does move
  // The cab leans 4 degrees at full engine speed, from its start angle.
  EXPECT_NEAR(egz.startAngle, 2, 1e-3f);
  EXPECT_NEAR(egz.BodyAngle.x, 2 + 4 * 0.5f, 1e-3f);
}

TEST_F(DashboardTest, AnEngineDrivenPartTurnsAtItsSpeedTimesTheEngineShare) {
  VehicleController& car = vehicle(0, 0.5f, 100);
  SceneObject& fan = part("Fan", &car.sceneObject());
  fan.setActive(false);
  auto& r = fan.addComponent<MaxEngineRotator>();
  r._car = &car;
  r.Speed = 100;
  r._axis = Egz::Type::y;
  fan.setActive(true);
  runSeconds(1.0, 0.02f);
  // At half engine speed the part turns 100 x 0.5 = 50 degrees a second, which is 1 degree a
  // frame. The tolerance of 0.6 therefore does not forgive a frame too many or too few.
  EXPECT_NEAR(r._angle.y, 50, 0.6f);
  EXPECT_FLOAT_EQ(r._angle.x, 0);
}

TEST_F(DashboardTest, TheGasHintPausesAWholeNumberOfSecondsFromFiveToNineAndTheBrakeBreathes) {
  SceneObject& gasPedal = ui("Gas");
  SceneObject& glow = ui("BrakeGlow");
  gasPedal.setActive(false);
  auto& gasFill = gasPedal.addComponent<Image>();
  auto& brake = glow.addComponent<Image>();
  gasFill.setFillAmount(0);
  auto& gas = gasPedal.addComponent<GasAnimatiion>();
  gas._gas = &gasFill;
  gas.brakePulsar = &brake;
  gasPedal.setActive(true);
  runFrames(1, 0.02f);
  // The first pause is always 5 s, and one frame has already been taken off it.
  EXPECT_NEAR(gas.timer, 5 - 0.02f, 1e-4f);
  std::set<float> pauses;
  float last = gas.timer;
  // 12000 frames of 0.05 s are ten minutes of game time, room for dozens of pauses.
  for (int i = 0; i < 60 * 200; ++i) {
    runFrames(1, 0.05f);
    // The timer otherwise only runs down, so a rise marks a newly chosen pause, caught before any
    // time comes off it.
    if (gas.timer > last + 0.01f) pauses.insert(gas.timer);
    last = gas.timer;
    ASSERT_GE(brake.color.a, 0);
    ASSERT_LE(brake.color.a, 1);
  }
  // Five lengths are possible, 5 to 9; seeing three of them shows that the pause varies.
  ASSERT_GE(pauses.size(), 3u);
  for (float p : pauses) {
    EXPECT_EQ(p, std::floor(p));
    EXPECT_GE(p, 5);
    EXPECT_LE(p, 9);
  }
  // The breathing pulse: ping-pong of game time / 5.
  EXPECT_NEAR(gas.brakePulse, pingPong(static_cast<float>(engine->time().time()) / 5, 1), 1e-5f);
}

TEST_F(DashboardTest, TheKnobHintFillsInAQuarterSecondAndRestsHalfASecondFull) {
  SceneObject& knob = ui("Knob");
  knob.setActive(false);
  auto& fill = knob.addComponent<Image>();
  fill.setFillAmount(0);
  auto& dir = knob.addComponent<DirectonAnimation>();
  dir._gas = &fill;
  knob.setActive(true);
  runSeconds(0.5, 0.01f);  // the first rest
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0);
  // The rest ends at 0.5 s and the fill is complete at 0.75, just before this check at 0.77. The
  // second rest lasts until about 1.25, so the check at 1.17 s still finds it full and the one at
  // 1.57 s does not.
  runSeconds(0.27, 0.01f);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 1);
  EXPECT_EQ(fill.fillOrigin, 1);
  // The half-second rest has only just begun, so nearly all of it is left.
  EXPECT_GT(dir.timer, 0.4f);
  runSeconds(0.4, 0.01f);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 1);  // resting
  runSeconds(0.4, 0.01f);
  EXPECT_LT(fill.fillAmount(), 1);
}

}  // namespace
}  // namespace snow::test

namespace snow::test {
namespace {

/// The content check's report on a pack whose one scene holds `objects`.
std::string contentReport(const std::string& objects) {
  TempDir dir;
  auto write = [&](const std::string& rel, const std::string& text) {
    auto p = dir.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
  write("garage/pack.json",
        R"({"name": "garage", "scenes": {"Yard": "scenes/Yard.json"}, "assets": ["assets/lamps.json"]})");
  // The scenes below refer to these two textures and this material by name, so those references
  // resolve and only the intended gaps are reported.
  write("garage/assets/lamps.json", R"({"textures": {"On": {"color": [1, 1, 1, 1]}, "Brake": {"color": [1, 0, 0, 1]}},
      "materials": {"Tail": {"shader": "Lit"}}})");
  write("garage/scenes/Yard.json", R"({"objects": [)" + objects + "]}");
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine engine(cfg);
  registerGameComponents(engine.registry());
  std::ostringstream out;
  // A status of 1 means that the check found something, as it must for each of the scenes handed
  // in here.
  EXPECT_EQ(checkContent(dir.path(), engine.registry(), out, &engine), 1);
  return out.str();
}

TEST(DashboardContentTest, TheContentCheckNamesWhatTheInstrumentsLack) {
  const struct {
    std::string objects;
    std::vector<std::string> expected;
  } cases[] = {
      // References left out.
      {R"({"name": "Truck", "components": [{"type": "Egz", "_egpart": null}]},
          {"name": "Hud", "rect": {}, "components": [{"type": "HudManager"}]})",
       {"Truck: Egz._egz", "Truck: Egz._BodyBone", "Truck: Egz._egpart", "Hud: HudManager.FuelUI",
        "Hud: HudManager._ht"}},
      // Every field sound, but the set-up does not add up; a needle switched off needs no transform.
      {R"({"name": "Truck", "components": [
            {"type": "InterriorDashboard", "_speedLimit": 240, "_rpmlimit": 0},
            {"type": "EmissiveManager", "_myMay": "Tail", "InMat": "Tail", "_textSet": ["On", "Brake"],
             "_textSetin": ["On", "Brake", "On"]}]})",
       {"Truck: InterriorDashboard._SpeedNeedle: a needle with a non-zero limit needs its transform",
        "Truck: EmissiveManager._textSet: needs 3 emission maps (lights on, braking lit, braking dark), has 2"}},
  };
  for (const auto& c : cases) {
    const std::string report = contentReport(c.objects);
    for (const std::string& e : c.expected) EXPECT_NE(report.find(e), std::string::npos) << e << "\n" << report;
    // The needle without a transform has a limit of 0, so reporting it would be a false alarm.
    EXPECT_EQ(report.find("_RpmNeedle"), std::string::npos) << report;
    // The inner set has its three maps, unlike _textSet with two, so only the short one may be
    // named.
    EXPECT_EQ(report.find("_textSetin"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace snow::test
