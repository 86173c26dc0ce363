// Boarding's small mechanisms and the on-foot input, driven as a finger and the frame loop drive
// them: the gate, the birds at the edge of their distance, the joystick and the look drag.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game.h"
#include "missions/BirdEscapeTriger.h"
#include "missions/CameraToggle.h"
#include "missions/DoorScript.h"
#include "missions/GateScript.h"
#include "missions/ToggleCarPlayer.h"
#include "missions/UIChecker.h"
#include "platform/asset.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/wav.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/render/post_process_volume.h"
#include "platform/transform.h"
#include "platform/ui/graphics.h"
#include "platform/walking/bird_group.h"
#include "platform/walking/first_person_walker.h"
#include "settings/Settings.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/Egz.h"
#include "vehicle/JoystickUI.h"
#include "vehicle/ShiftSizer.h"
#include "vehicle/TouchInputLook.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

// Builds small scenes by hand, drives them with queued finger and key events or direct calls,
// steps the engine by whole frames, and then reads the components' public fields. An input event
// is only queued when sent, so a test runs a frame before checking its effect. Objects whose
// components act on waking are created inactive, given their references and then activated. Two
// fixtures extend this one: one holds a canvas with the joystick and the look area, the other a
// complete vehicle with door, cab, walker and controls. Their raw pointers lead into the current
// scene, so a case that restarts the engine must build again before using them.
class BoardingTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
};

TEST_F(BoardingTest, TheGetOutButtonComesBelowWalkingPaceAndKeepsItsStateAtExactlySeven) {
  // A truck floating free, so its speed is the velocity given.
  SceneObject& car = scene().createObject("Truck");
  auto& body = car.addComponent<Rigidbody>();
  body.useGravity = false;
  body.drag = 0;
  car.addComponent<BoxCollider>();
  auto& v = car.addComponent<VehicleController>();
  v.airDrag = 0;
  // The first letter of the name sorts each wheel: FL and FR go to the front list, RL and RR to
  // the rear.
  for (const char* w : {"FL", "FR", "RL", "RR"}) {
    auto& wc = scene().createObject(w, &car).addComponent<WheelCollider>();
    (w[0] == 'F' ? v.frontWheels : v.rearWheels).push_back(&wc);
  }
  car.tag = "Player";
  SceneObject& ui = scene().createObject("UI");
  auto& ss = ui.addComponent<ShiftSizer>();
  SceneObject& out = scene().createObject("GetOut");
  SceneObject& tooFast = scene().createObject("TooFast");
  auto& checker = ui.addComponent<UIChecker>();
  checker._ss = &ss;
  checker.GetOut = &out;
  checker.TooFast = &tooFast;
  out.setActive(false);
  // Found with the checker off: the metres per second whose speed reads exactly `target` km/h;
  // then one frame (one physics step) with it on.
  auto kmh = [&](float target) {
    // The checker is off because the search can pass through speeds on both sides of the target.
    // For 7 km/h a frame reading slightly less would offer the button and overwrite the very state
    // the test wants kept.
    checker.setEnabled(false);
    float ms = target / 3.6f;
    // 7 km/h starts as 7 / 3.6 = 1.944 m/s, but rounding may make the speed read a hair off 7.
    // Each round sets the velocity again, runs one step and moves to the neighbouring float, up
    // when the reading is low and down otherwise, for at most 64 tries.
    for (int i = 0; i < 64 && v.speed() != target; ++i) {
      body.setVelocity({0, 0, ms});
      runFrames(1, 0.02f);
      ms = std::nextafter(ms, v.speed() < target ? 1e9f : 0.0f);
    }
    // A failed ASSERT returns from this lambda only, not from the test: the loop below goes on,
    // with the checker still off.
    ASSERT_EQ(v.speed(), target);
    checker.setEnabled(true);
    runFrames(1, 0.02f);
    ASSERT_EQ(v.speed(), target);
  };
  struct Step {
    float speed;
    bool offered;
  };
  // The order matters, since each step starts from the state the last one left. The first 7
  // follows 3, so the button stays offered; the second follows 12, so it stays hidden. Only 6.9
  // brings it back.
  for (Step st : {Step{3, true}, Step{7, true}, Step{12, false}, Step{7, false}, Step{6.9f, true}}) {
    tooFast.setActive(true);
    kmh(st.speed);
    EXPECT_EQ(out.activeSelf(), st.offered) << st.speed << " km/h";
    EXPECT_EQ(ss.biger, st.offered) << st.speed << " km/h";
  }
  // Coming below the pace it hid the too-fast notice; at 7 it left it alone.
  EXPECT_FALSE(tooFast.activeSelf());
  tooFast.setActive(true);
  kmh(7);
  EXPECT_TRUE(tooFast.activeSelf());
}

TEST_F(BoardingTest, ADoorEnabledAtTheStartShutsItselfWithOneClick) {
  auto clip = [&](const char* name) {
    auto pcm = std::make_shared<AudioPcm>();
    pcm->sampleRate = 22050;
    // 2205 samples at 22050 a second make a clip a tenth of a second long.
    pcm->samples.assign(2205, 0.5f);
    AudioClip& c = engine->assets().add<AudioClip>(name);
    c.length = pcm->length();
    c.pcm = pcm;
    return &c;
  };
  SceneObject& o = scene().createObject("Door");
  o.setActive(false);
  o.transform().setLocalEulerAngles({5, 30, 0});
  auto& sound = o.addComponent<AudioSource>();
  sound.playOnAwake = false;
  auto& door = o.addComponent<DoorScript>();
  door._ds = &sound;
  door._clips = {clip("Open"), clip("Shut")};
  // Activated only now, so the door wakes with its sound source, both clips and the 30 degree
  // swing already in place.
  o.setActive(true);
  runFrames(3);
  EXPECT_FALSE(door.enabled());
  EXPECT_EQ(sound.playCount(), 1);
  EXPECT_NEAR(o.transform().localEulerAngles().y, 0, 1e-3);
  EXPECT_NEAR(o.transform().localEulerAngles().x, 5, 1e-3) << "only the swing is animated";
}

TEST_F(BoardingTest, GateToggledAgainAtItsEndPlaysAndStopsWithoutMoving) {
  SceneObject& o = scene().createObject("Gate");
  auto& gate = o.addComponent<GateScript>();
  gate.Gate = &o.transform();
  gate.openTarget = -80;
  gate.Speed = 2;
  runFrames(1);
  // One frame is enough for a gate with no work left to switch itself off; ToggleDoor switches it
  // on again.
  EXPECT_FALSE(gate.enabled());  // shut at the start: nothing to do
  gate.ToggleDoor(true);
  // At Speed 2 the swing from 0 to 1 takes half a second, so 0.6 s carries it to the end with a
  // little to spare.
  runSeconds(0.6);
  EXPECT_FLOAT_EQ(gate._lerper, 1);
  EXPECT_FALSE(gate.enabled());
  // The open target of -80 degrees reads back as 360 - 80 = 280.
  EXPECT_NEAR(o.transform().localEulerAngles().x, 280, 1e-3);
  // The gate is already open, so this asks for nothing new: it is enabled at once, finds itself at
  // 1 in the next frame and stops there without overshooting.
  gate.ToggleDoor(true);
  EXPECT_TRUE(gate.enabled());
  runFrames(1);
  EXPECT_FALSE(gate.enabled());
  EXPECT_FLOAT_EQ(gate._lerper, 1);
  EXPECT_NEAR(o.transform().localEulerAngles().x, 280, 1e-3);
  // Shutting halfway and opening again turns back from where it stood.
  gate.ToggleDoor(false);
  // A quarter of a second at Speed 2 covers half the swing, hence the window around 0.5. The
  // reopening must continue from that value: a restart from 0 would fail the last check.
  runSeconds(0.25);
  float mid = gate._lerper;
  EXPECT_GT(mid, 0.4f);
  EXPECT_LT(mid, 0.6f);
  gate.ToggleDoor(true);
  runFrames(1);
  EXPECT_GT(gate._lerper, mid);
}

TEST_F(BoardingTest, BirdsLeaveInsideTheDistanceAndLandOnlyBeyondIt) {
  SceneObject& car = scene().createObject("Car");
  SceneObject& spot = scene().createObject("Birds");
  auto& flock = spot.addComponent<BirdGroup>();
  auto& trigger = spot.addComponent<BirdEscapeTriger>();
  trigger._land = &flock;
  trigger._Car = &car.transform();
  trigger.Distance = 20;
  struct Step {
    float at;
    bool away;
  };
  // Exactly at the distance nothing changes, whichever way they were.
  for (Step s : {Step{30, false}, Step{20, false}, Step{19.9f, true}, Step{20, true}, Step{20.1f, false}}) {
    car.transform().setPosition({s.at, 0, 0});
    runFrames(1);
    // Despite its name, _landed is expected to be true while the birds are away and false once
    // they may land. Both visits to exactly 20 check that it keeps its value: false after 30, true
    // after 19.9.
    EXPECT_EQ(trigger._landed, s.away) << "at " << s.at;
    EXPECT_EQ(flock.scared(), s.away) << "at " << s.at;
  }
  runSeconds(10);
  EXPECT_EQ(flock.landedCount(), flock.count);
  // From here the flock is called directly while the car stays put at 20.1, so the counts test
  // scaring and landing without the trigger's distance.
  flock.scareAll();
  runSeconds(1);
  EXPECT_EQ(flock.landedCount(), 0);
  flock.landAll();
  runSeconds(10);
  EXPECT_EQ(flock.landedCount(), flock.count);
}

/// A screen-space canvas with a joystick thumb and ring at (400, 300) and the look on foot.
class OnFootTest : public BoardingTest {
 protected:
  // Puts the joystick and the look on one object, so a single activation wakes both. With
  // `dynamic` an extra area over the left half of the canvas says where the joystick may appear;
  // without it the joystick stays at (400, 300).
  void build(bool dynamic, HareketModu axes = HareketModu::XveY) {
    engine->input().setContext(InputContext::OnFoot);
    SceneObject& canvas = scene().createObject("Canvas", nullptr, true);
    canvas.addComponent<Canvas>();
    if (dynamic) {
      SceneObject& area = scene().createObject("Area", &canvas, true);
      area.addComponent<Image>();
      area.rectTransform()->setAnchors({0, 0}, {0.5f, 1});
      area.rectTransform()->setSizeDelta({0, 0});
    }
    auto image = [&](const char* name) -> Image& {
      SceneObject& o = scene().createObject(name, &canvas, true);
      // With both anchors in the corner at (0, 0), the anchored position is a plain canvas
      // position, so finger coordinates compare directly with it.
      o.rectTransform()->setAnchors({0, 0}, {0, 0});
      o.rectTransform()->setSizeDelta({120, 120});
      o.rectTransform()->setAnchoredPosition({400, 300});
      return o.addComponent<Image>();
    };
    Image& ring = image("Ring");
    Image& thumb = image("Thumb");
    SceneObject& ui = scene().createObject("OnFoot", &canvas, true);
    ui.setActive(false);  // set up before its creation moment, as content is
    joy = &ui.addComponent<JoystickUI>();
    joy->joystickImage = &thumb;
    joy->joystickArkaplanImage = &ring;
    joy->hareketEkseni = axes;
    joy->dinamikKonumlandir = dynamic;
    if (dynamic) joy->dinamikJoystickHareketAlani = scene().find("Canvas/Area")->rectTransform();
    joy->work = true;
    look = &ui.addComponent<TouchInputLook>();
    look->_joy = joy;
    look->work = true;
    look->sens = {0.5f, 0.25f};
    ui.setActive(true);
    runFrames(1);
  }
  Vec3 thumb() const { return joy->joystickImage->transform().position(); }
  float axis(const char* name) const { return engine->input().axis(name); }
  // Like move and up, this runs exactly one frame after queuing. Look amounts belong to a single
  // frame, so a longer run here would lose them before the test reads them.
  void down(int id, Vec2 p) {
    engine->input().queuePointerDown(id, p);
    runFrames(1);
  }
  void move(int id, Vec2 p) {
    engine->input().queuePointerMove(id, p);
    runFrames(1);
  }
  void up(int id, Vec2 p) {
    engine->input().queuePointerUp(id, p);
    runFrames(1);
  }
  JoystickUI* joy = nullptr;
  TouchInputLook* look = nullptr;
};

TEST_F(OnFootTest, TheThumbStopsAtTheRadiusAndTheValueAtOne) {
  build(false);
  down(1, {410, 305});  // off-centre: the thumb does not jump to the finger
  // The finger goes 300 pixels right of where it landed, but the thumb stops 128 from its rest at
  // 400, which gives 528 and a value of 1.
  move(1, {710, 305});
  EXPECT_FLOAT_EQ(joy->sonuc().x, 1);
  EXPECT_FLOAT_EQ(joy->sonuc().y, 0);
  EXPECT_NEAR(thumb().x, 528, 1e-3);
  EXPECT_FLOAT_EQ(axis("xWalk"), 1);
  // Measured from the landing point (410, 305), this is 0 across and 64 up: 64 / 128 = 0.5.
  move(1, {410, 369});
  EXPECT_NEAR(joy->sonuc().y, 0.5f, 1e-5);
  // A second finger on the thumb is ignored, and so is its lifting.
  down(2, {400, 300});
  move(2, {400, 100});
  up(2, {400, 100});
  EXPECT_NEAR(joy->sonuc().y, 0.5f, 1e-5);
  EXPECT_EQ(joy->joystickeDokunanParmakID, 1);
  // Cleared while held: a finger already down still lets go cleanly.
  joy->work = false;
  // Turning `work` off blocks new touches but must not strand a held one: lifting the finger still
  // recentres the thumb and zeroes the walking axis. Finger 3 then shows that a new touch is
  // refused.
  up(1, {410, 369});
  EXPECT_EQ(joy->sonuc().y, 0);
  EXPECT_NEAR(thumb().x, 400, 1e-3);
  EXPECT_FLOAT_EQ(axis("yWalk"), 0);
  down(3, {400, 300});
  EXPECT_FALSE(joy->joystickeDokunuluyor);
}

TEST_F(OnFootTest, XOnlyIgnoresUpAndDown) {
  build(false, HareketModu::SadeceX);
  down(1, {400, 300});
  move(1, {400, 500});
  EXPECT_EQ(joy->sonuc().x, 0);
  EXPECT_EQ(joy->sonuc().y, 0);
  // The offset is 64 across and 200 up. The vertical part has to be dropped before the radius
  // limit applies: clamping the whole offset, about 210 long, to 128 would leave x near 0.3
  // instead of 64 / 128 = 0.5.
  move(1, {464, 500});
  EXPECT_NEAR(joy->sonuc().x, 0.5f, 1e-5);
  EXPECT_EQ(joy->sonuc().y, 0);
}

TEST_F(OnFootTest, DynamicJoystickComesWhereTheFingerLandsAndFades) {
  build(true);
  EXPECT_EQ(joy->joystickImage->color.a, 0);
  down(1, {200, 700});
  EXPECT_NEAR(thumb().x, 200, 1e-3);
  EXPECT_NEAR(thumb().y, 700, 1e-3);
  EXPECT_EQ(joy->sonuc().x, 0);  // no value until it moves
  runSeconds(0.3);
  EXPECT_FLOAT_EQ(joy->gorunurluk, 1);
  // Moving 64 pixels up from the landing point gives half of the 128 radius. The value is measured
  // from where the finger landed, not from the joystick's built position.
  move(1, {200, 764});
  EXPECT_NEAR(joy->sonuc().y, 0.5f, 1e-5);
  up(1, {200, 764});
  runSeconds(0.3);
  EXPECT_FLOAT_EQ(joy->joystickImage->color.a, 0);
}

TEST_F(OnFootTest, LookDeltasComeOnlyFromAFingerOnTheRightHalf) {
  build(true);
  // A finger landing exactly on the middle is not tracked.
  down(1, {960, 500});
  move(1, {1100, 500});
  EXPECT_FALSE(look->touching);
  EXPECT_EQ(axis("yRot"), 0);
  up(1, {1100, 500});
  down(2, {1400, 500});
  move(2, {1440, 520});
  // The axes cross over: the sideways 40 pixels turn about y and use sens.y, giving 10, while the
  // 20 pixels up turn about x and use sens.x, also giving 10.
  EXPECT_FLOAT_EQ(axis("yRot"), 40 * 0.25f);
  EXPECT_FLOAT_EQ(axis("xRot"), 20 * 0.5f);
  // Held still: no turn. A walking finger on the left meanwhile does not look.
  runFrames(1);
  EXPECT_EQ(axis("yRot"), 0);
  down(3, {300, 300});
  move(3, {360, 300});
  EXPECT_EQ(axis("yRot"), 0);
  EXPECT_GT(axis("xWalk"), 0);
  // On the middle line exactly it keeps its last delta, not the step onto the line; past it,
  // tracking ends.
  move(2, {1000, 520});
  // The step of -440 pixels gives -110. The next one, onto the line, would give -40 * 0.25 = -10
  // if it were counted, so reading -110 again proves the old delta was kept.
  EXPECT_FLOAT_EQ(axis("yRot"), (1000 - 1440) * 0.25f);
  move(2, {960, 520});
  EXPECT_FLOAT_EQ(axis("yRot"), (1000 - 1440) * 0.25f);
  EXPECT_TRUE(look->touching);
  move(2, {900, 520});
  EXPECT_FALSE(look->touching);
  EXPECT_EQ(axis("yRot"), 0);
}

// The walker on flat ground: W walks by the action, the joystick's axis when no key is held,
// and a look amount turns it once, in the frame it was written.
TEST_F(BoardingTest, TheWalkerWalksByKeyOrJoystickAndTurnsByTheLookAmount) {
  SceneObject& ground = scene().createObject("Ground");
  ground.addComponent<BoxCollider>().size = {100, 1, 100};
  // The box is 1 m tall, so its centre at -0.5 puts the walking surface at y = 0.
  ground.transform().setPosition({0, -0.5f, 0});
  SceneObject& player = scene().createObject("Player");
  player.setActive(false);
  player.addComponent<CharacterController>();
  auto& walker = player.addComponent<FirstPersonWalker>();
  SceneObject& head = scene().createObject("Head", &player);
  head.transform().setLocalPosition({0, 1.65f, 0});
  auto& look = head.addComponent<LookCamera>();
  player.setActive(true);
  EXPECT_EQ(engine->input().context(), InputContext::OnFoot);
  // Lets the walker settle on the ground before its travel is measured.
  runSeconds(0.5);
  Input& in = engine->input();
  in.queueKeyDown("W");
  runSeconds(1);
  in.queueKeyUp("W");
  runFrames(1);
  // One second of walking covers walkSpeed metres. Walking is checked before any turn, while the
  // walker's forward is still the world's z and its right still x.
  EXPECT_NEAR(player.transform().position().z, walker.walkSpeed, 0.1f);
  EXPECT_NEAR(player.transform().position().x, 0, 1e-3);
  in.setAxis("xWalk", 1);
  runSeconds(1);
  in.setAxis("xWalk", 0);
  EXPECT_NEAR(player.transform().position().x, walker.walkSpeed, 0.1f);
  in.setAxis("yRot", 30, false);
  // Far beyond any pitch the head may reach, so the result must be maxPitch exactly.
  in.setAxis("xRot", 200, false);
  runFrames(1);
  // Both amounts are cleared after a single frame. The five frames that follow must leave the yaw
  // at 30; an amount applied again would add to it.
  in.setAxis("yRot", 0, false);
  in.setAxis("xRot", 0, false);
  runFrames(5);
  EXPECT_NEAR(player.transform().eulerAngles().y, 30, 1e-3);
  EXPECT_FLOAT_EQ(look.pitch(), look.maxPitch);
  // Put away, it hands the keys back.
  player.setActive(false);
  EXPECT_EQ(engine->input().context(), InputContext::Menu);
}

TEST_F(BoardingTest, AJoystickWithoutItsImageLogsOnceAndNeverReacts) {
  engine->log().clear();
  SceneObject& o = scene().createObject("Joy", nullptr, true);
  auto& joy = o.addComponent<JoystickUI>();
  joy.work = true;
  runFrames(3);
  // Calls the touch handler directly, so the refusal comes from the joystick itself and not from a
  // finger missing its image.
  joy.ParmakDokundu({1, {10, 10}, {}, {}});
  EXPECT_FALSE(joy.joystickeDokunuluyor);
  EXPECT_EQ(engine->log().count("Joystick scriptine joystick Image'ını değer olarak vermelisin!"), 1u);
}

TEST_F(BoardingTest, AMissingReferenceFailsGettingOutWithOneLineNamingIt) {
  engine->log().clear();
  SceneObject& ge = scene().createObject("GameEngine");
  auto& tcp = ge.addComponent<ToggleCarPlayer>();
  SceneObject& car = scene().createObject("Car");
  auto& door = car.addComponent<DoorScript>();
  runFrames(1);
  // Nobody assigned _tcp, so the door must have found the ToggleCarPlayer by itself during that
  // first frame.
  ASSERT_EQ(door._tcp.get(), &tcp);
  door.ToggleDoor();
  runSeconds(1);
  EXPECT_FALSE(door.enabled());
  // The count is exact: a full second of frames after the failure must not repeat the line.
  EXPECT_EQ(engine->log().count("field Player of ToggleCarPlayer on GameEngine is not set"), 1u);
  EXPECT_TRUE(logHas("DoorScript"));
  EXPECT_FALSE(tcp.wasIn);
}

/// Stands in for the crane: the two transforms the boarding logic reads.
class FakeCrane : public Component {
 public:
  Ref<Transform> _Hook, Origin;
  static void describe(ClassBuilder<FakeCrane>& b) {
    b.field("_Hook", &FakeCrane::_Hook).field("Origin", &FakeCrane::Origin);
  }
};

/// A level with one vehicle, its door and cab, the walker and both sets of controls.
class BoardingRigTest : public BoardingTest {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    BoardingTest::registerComponents(r);
    r.add<FakeCrane>("FakeCrane");
  }
  // Assembles the car and the GameEngine object inactive, wires them and then wakes them.
  // ToggleCarPlayer is given the walker, the controls, the rope and the settings, but no drop
  // point, vehicle or door: those have to be found in the scene. Without `crane`, the hook and
  // origin pointers are not touched.
  void build(bool crane) {
    profile.effects = {{"ColorLookup", false, {}, ""}, {"DepthOfField", false, {}, "Bokeh"}};
    auto& set = scene().createObject("Settings").addComponent<Settings>();
    set.volumeProfile = &profile;
    SceneObject& car = scene().createObject("Car");
    car.setActive(false);
    cam = &car.addComponent<CameraToggle>();
    SceneObject& bodyObj = scene().createObject("Body", &car);
    auto& body = bodyObj.addComponent<Rigidbody>();
    body.useGravity = false;
    bodyObj.addComponent<BoxCollider>();
    vehicle = &bodyObj.addComponent<VehicleController>();
    for (const char* w : {"FL", "FR", "RL", "RR"}) {
      auto& wc = scene().createObject(w, &bodyObj).addComponent<WheelCollider>();
      (w[0] == 'F' ? vehicle->frontWheels : vehicle->rearWheels).push_back(&wc);
    }
    bodyObj.tag = "Player";
    SceneObject& doorObj = scene().createObject("Door", &bodyObj);
    door = &doorObj.addComponent<DoorScript>();
    // An enabled door shuts itself with a click when it starts; switched off, it waits for the
    // first press.
    door->setEnabled(false);
    scene().createObject("DropPos", &bodyObj).transform().setLocalPosition({-2, 0, 0});
    eye = &scene().createObject("InCamPos", &bodyObj).transform();
    cam->LowpolyInterrior = &scene().createObject("Low", &bodyObj);
    cam->HighpolyInterrior = &scene().createObject("High", &bodyObj);
    cam->HighpolyInterrior->setActive(false);
    cam->InCamPos = eye;
    rig = &scene().createObject("CarCamRig", &car);
    rig->addComponent<Camera>();
    vehicle->followCamera = &rig->addComponent<FollowCamera>();

    SceneObject& canvas = scene().createObject("Canvas", nullptr, true);
    canvas.addComponent<Canvas>();
    SceneObject& onFoot = scene().createObject("OnFoot", &canvas, true);
    onFoot.setActive(false);
    auto& thumb = scene().createObject("Thumb", &canvas, true).addComponent<Image>();
    auto& joy = onFoot.addComponent<JoystickUI>();
    joy.joystickImage = &thumb;
    SceneObject& ge = scene().createObject("GameEngine");
    ge.setActive(false);
    tcp = &ge.addComponent<ToggleCarPlayer>();
    tcp->Player = &scene().createObject("Player");
    tcp->Player->setActive(false);
    tcp->InCarUI = &scene().createObject("InCar", &canvas, true);
    tcp->OutUI = &onFoot;
    tcp->_joy = &joy;
    tcp->_shift = &scene().createObject("Shift", &canvas, true);
    tcp->RopePhys = &scene().createObject("Rope");
    tcp->RopePhys->setActive(false);
    tcp->_set = &set;
    if (crane) {
      auto& c = ge.addComponent<FakeCrane>();
      hook = &scene().createObject("Hook").transform();
      origin = &scene().createObject("Origin").transform();
      c._Hook = hook;
      c.Origin = origin;
      tcp->_crane = &c;
    }
    // The car wakes before GameEngine, so the vehicle, its door and its drop point are in place
    // when ToggleCarPlayer starts.
    car.setActive(true);
    ge.setActive(true);
    runFrames(2);
  }
  bool out() const { return tcp->Player->activeSelf(); }
  VolumeProfile profile{"Post"};
  CameraToggle* cam = nullptr;
  VehicleController* vehicle = nullptr;
  DoorScript* door = nullptr;
  Transform* eye = nullptr;
  SceneObject* rig = nullptr;
  ToggleCarPlayer* tcp = nullptr;
  Transform *hook = nullptr, *origin = nullptr;
};

TEST_F(BoardingRigTest, PressedAgainWhileTheDoorOpensTheGetInStepsRunAtOnce) {
  build(false);
  tcp->TogglePlayer();
  runSeconds(0.25);
  float stood = door->_lerper;
  // The bounds make sure the second press lands in mid-swing; with the door fully open or shut,
  // the test would prove nothing about interrupting it.
  ASSERT_GT(stood, 0.3f);
  ASSERT_LT(stood, 0.7f);
  tcp->TogglePlayer();
  // No frame has run since the second press, so these checks hold only if getting in happens
  // inside the call, without waiting for the door.
  EXPECT_FALSE(out());
  EXPECT_TRUE(tcp->InCarUI->activeSelf());
  EXPECT_TRUE(vehicle->canControl);
  runFrames(1);
  EXPECT_LT(door->_lerper, stood);
  EXPECT_GT(door->_lerper, 0);
  runSeconds(0.5);
  EXPECT_EQ(door->_lerper, 0);
  EXPECT_FALSE(door->enabled());
  EXPECT_FALSE(out()) << "the get-out steps never ran";
}

TEST_F(BoardingRigTest, TheDoorThatOpensIsTheOneTheVehiclesEgzNames) {
  build(false);
  SceneObject& body = door->transform().parent()->sceneObject();
  auto& named = scene().createObject("OtherDoor", &body).addComponent<DoorScript>();
  named.setEnabled(false);
  // The Egz sits on the vehicle's root and arrives after build has run its frames, so the door it
  // names has to be looked up later than the start. Both doors hang under the same body.
  body.transform().root()->sceneObject().addComponent<Egz>()._ds = &named;
  tcp->TogglePlayer();
  runSeconds(0.25);
  EXPECT_GT(named._lerper, 0) << "the door Egz names did not open";
  EXPECT_EQ(door->_lerper, 0) << "the first door found under the vehicle opened instead";
}

TEST_F(BoardingRigTest, OutFromTheCabAndBackRestoresItAndEveryLaterGetInTogglesTheView) {
  build(false);
  cam->ToggleCamera();
  ASSERT_TRUE(cam->inside());
  EXPECT_EQ(&rig->transform().parent()->sceneObject(), &eye->sceneObject());
  EXPECT_FLOAT_EQ(rig->getComponent<Camera>()->fieldOfView, CameraToggle::kCabFieldOfView);
  tcp->TogglePlayer();
  // Getting out waits for the door: 0.6 s covers its swing and the steps that follow. Getting in,
  // below, takes effect within the call.
  runSeconds(0.6);
  ASSERT_TRUE(out());
  // Stepping out leaves the cab view, and wasIn remembers that it was in use so that getting in
  // can restore it.
  EXPECT_FALSE(cam->inside());
  EXPECT_TRUE(tcp->wasIn);
  EXPECT_FALSE(rig->activeSelf());
  EXPECT_FALSE(vehicle->canControl);
  EXPECT_NEAR(distance(tcp->Player->transform().position(), tcp->PlayerDropPos->position()), 0, 1e-4);
  tcp->TogglePlayer();
  EXPECT_TRUE(cam->inside());
  EXPECT_TRUE(rig->activeSelf());
  EXPECT_EQ(tcp->Player->transform().position(), Vec3{});
  // Gives the door time to shut, so the next round begins from rest and not in the middle of a
  // swing.
  runSeconds(0.5);
  // Outside now, out and back in: the lasting flag brings the cab view back.
  cam->ToggleCamera();
  tcp->TogglePlayer();
  runSeconds(0.6);
  ASSERT_TRUE(out());
  EXPECT_FALSE(cam->inside());
  tcp->TogglePlayer();
  EXPECT_TRUE(cam->inside());
  EXPECT_TRUE(tcp->wasIn);
}

TEST_F(BoardingRigTest, TheRopeRestsOnGettingInOnlyWithTheHookHome) {
  struct Case {
    bool crane;
    Vec3 hookAt;
    bool ropeAfter;
  };
  // Only a hook exactly at the origin puts the rope to rest. An offset of 0.00002 m already keeps
  // it active, and so does having no crane at all.
  for (Case c : {Case{true, {0, 0, 0}, false}, Case{true, {0, 0, 0.00002f}, true}, Case{true, {0, 5, 3}, true},
                 Case{false, {}, true}}) {
    SCOPED_TRACE(testing::Message() << "crane " << c.crane << ", hook at " << c.hookAt.z);
    restartEngine();
    build(c.crane);
    if (hook) hook->setPosition(c.hookAt);
    tcp->TogglePlayer();
    runSeconds(0.6);
    ASSERT_TRUE(out());
    EXPECT_TRUE(tcp->RopePhys->activeSelf());
    tcp->TogglePlayer();
    EXPECT_EQ(tcp->RopePhys->activeSelf(), c.ropeAfter);
    // The next restart discards the scene these point into, and a build without a crane does not
    // set them again. Left as they are, the `if (hook)` of the last case would follow a dangling
    // pointer.
    hook = origin = nullptr;
  }
}

TEST_F(BoardingRigTest, TheWalkerStepsOutOntoGroundJustAboveTheDropPointAndNeverOntoItsVehicle) {
  // m of the ground's top above the drop point; where the walker stands, above the drop point.
  struct Case {
    float groundTop, stands;
  };
  // Ground half a metre up lifts the walker onto it. Ground below the drop point does not pull the
  // walker down, and a top 0.2 m beyond the reach is ignored; both leave the walker at the drop
  // point's own height.
  for (Case c : {Case{0.5f, 0.5f}, Case{-0.5f, 0}, Case{ToggleCarPlayer::kStepOutReach + 0.2f, 0}}) {
    SCOPED_TRACE(testing::Message() << "ground " << c.groundTop << " m above the drop point");
    restartEngine();
    build(false);
    // The vehicle's own box reaches over the drop point: a step out must not land on its roof.
    SceneObject& body = vehicle->sceneObject();
    body.layer = 8;
    // Six metres wide, the box reaches 3 m to each side and so covers the drop point 2 m out. Its
    // roof is 0.5 m above that point, so in the two cases expecting 0 a landing on the roof would
    // show as 0.5.
    body.getComponent<BoxCollider>()->size = {6, 1, 2};
    // The ground box overlaps the vehicle's box; a kinematic body is not pushed by that contact,
    // so the drop point stays where it is measured.
    body.getComponent<Rigidbody>()->isKinematic = true;
    SceneObject& ground = scene().createObject("Ground");
    ground.addComponent<BoxCollider>().size = {1, 1, 1};
    const Vec3 drop = tcp->PlayerDropPos->position();
    // The box is 1 m tall, so its centre goes half a metre under the wanted top: a top at 0.5 puts
    // the centre right on the drop point.
    ground.transform().setPosition(drop + Vec3{0, c.groundTop - 0.5f, 0});
    runFrames(1);
    tcp->TogglePlayer();
    runSeconds(0.6);
    ASSERT_TRUE(out());
    EXPECT_NEAR(tcp->Player->transform().position().y - drop.y, c.stands, 1e-3f);
  }
}

}  // namespace
}  // namespace snow::test
