// The winch on a small yard: a 7.5 t box of a truck with a crane origin at its back, a hook, a
// tree and the walking player's look probe, with the prompts and the winch panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/game.h"
#include "platform/audio/audio_source.h"
#include "platform/content/check_content.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/rope.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/rope_renderer.h"
#include "platform/ui/slider.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/CranePhysc.h"
#include "vehicle/FixCraneOrigin.h"
#include "vehicle/GrapplingHook.h"
#include "vehicle/HookRay.h"

namespace snow::test {
namespace {

// Builds a yard in code and plays the winch through its cycle: find the hook, take it, carry it,
// hook it to a tree, wind the cable until it drags the truck, or drop the hook and have it reeled
// home. The walking player is just a probe object that look() places and aims; what it finds
// reaches CranePhysc as frames run, so frames are stepped between a look and its checks. Results
// are read from the winch's flags, the rope's rest length, the hook's body and the prompts. The
// final test needs no yard and puts a written scene through the content check.
constexpr float kTruckMass = 7500;

class CraneTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  void SetUp() override {
    EngineFixture::SetUp();
    build();
  }

  // Keeps the truck, the crane origin and the winch inactive while their fields are filled in, so
  // that they start with complete references. It expects a scene without an earlier yard, so a
  // test that builds again restarts the engine first. With withRope false, _grapling stays null.
  void build(bool withRope = true) {
    SceneObject& ground = scene().createObject("Ground");
    // Half the floor's thickness of 1, which puts its top at y = 0, where the truck's box also
    // ends (centre 1, height 2).
    ground.transform().setPosition({0, -0.5f, 0});
    auto& floor = ground.addComponent<BoxCollider>();
    floor.size = {300, 1, 300};
    // The same friction as the truck's box. It holds the truck with about 0.3 x 7500 x 9.81 = 22
    // kN, which the cable has to beat.
    floor.friction = 0.3f;

    SceneObject& t = scene().createObject("Truck");
    t.setActive(false);
    t.tag = "Player";
    t.transform().setPosition({0, 1, 0});
    body = &t.addComponent<BoxCollider>();
    body->size = {2.4f, 2, 6};
    body->friction = 0.3f;
    truck = &t.addComponent<Rigidbody>();
    truck->mass = kTruckMass;
    SceneObject& pos = scene().createObject("CranePos", &t);
    // In world terms 1 + 1.2 = 2.2 up and 3.2 back, the very point where CraneOrigin is placed
    // below.
    pos.transform().setLocalPosition({0, 1.2f, -3.2f});
    scene().createObject("Bone_hook_follow", &t);
    SceneObject& cable = scene().createObject("Cable", &t);
    cable.transform().setLocalPosition({0, 1.2f, -3.2f});

    SceneObject& o = scene().createObject("CraneOrigin");
    o.setActive(false);
    o.transform().setPosition({0, 2.2f, -3.2f});
    o.addComponent<FixCraneOrigin>();
    o.addComponent<AudioSource>().playOnAwake = false;
    origin = &o.transform();
    SceneObject& h = scene().createObject("Hook", &o);
    h.tag = "Wrench";
    h.addComponent<SphereCollider>().radius = 0.2f;
    hook = &h.addComponent<Rigidbody>();
    hook->mass = 8;
    hook->drag = 3;
    // Kinematic from the start, as a stowed hook is; the hook returns to this state once it has
    // been reeled home.
    hook->isKinematic = true;
    h.addComponent<AudioSource>().playOnAwake = false;
    grapling = nullptr;
    if (withRope) {
      grapling = &cable.addComponent<GrapplingHook>();
      grapling->myHook = h.getComponent<SphereCollider>();
      grapling->character = body;
    }

    SceneObject& tr = scene().createObject("Tree");
    tr.tag = "Tree";
    tr.transform().setPosition({0, 3, -18});
    tr.addComponent<BoxCollider>().size = {0.6f, 6, 0.6f};
    SceneObject& stone = scene().createObject("Stone");
    stone.transform().setPosition({6, 0.5f, -10});
    stone.addComponent<BoxCollider>().size = {1, 1, 1};
    // Not the truck's: the winch still lets it go when the cable locks.
    SceneObject& barrow = scene().createObject("Barrow");
    barrow.transform().setPosition({20, 1, 20});
    barrow.addComponent<Rigidbody>().mass = 100;
    barrow.addComponent<BoxCollider>().size = {1, 0.5f, 1};
    stray = &scene().createObject("Wheel", &barrow).addComponent<WheelCollider>();

    SceneObject& p = scene().createObject("Probe");
    ray = &p.addComponent<HookRay>();
    hold = &scene().createObject("HoldPoint", &p).transform();
    hold->setLocalPosition({0.3f, -0.6f, 0.5f});

    SceneObject& ui = scene().createObject("HookUI");
    ui.setActive(false);
    slider = &ui.addComponent<Slider>();
    // The vector belongs to the fixture and outlives an engine restart, so pointers to the old
    // scene's prompts have to go first.
    prompts.clear();
    for (int i = 0; i < 5; ++i) prompts.push_back(&scene().createObject("Prompt" + std::to_string(i)));

    SceneObject& ge = scene().createObject("GameEngine");
    ge.setActive(false);
    crane = &ge.addComponent<CranePhysc>();
    crane->_Hook = hook;
    crane->Origin = origin;
    crane->HoldPoint = hold;
    crane->_grapling = grapling;
    crane->_hookray = ray;
    crane->CranePower = 0.5f;
    crane->_enginePower = 247;
    crane->HookUI = &ui;
    crane->_hookSlider = slider;
    for (SceneObject* g : prompts) crane->gad.emplace_back(g);
    crane->ropeLimit = 25;
    // The winch's object goes on last, after the truck and the origin that it works with.
    for (SceneObject* x : {&t, &o, &ge}) x->setActive(true);
    runFrames(30);  // settled
  }

  /// The player stands at `eye` and looks at `target`.
  void look(Vec3 eye, Vec3 target) {
    ray->transform().setPosition(eye);
    ray->transform().lookAt(target);
  }
  // Looks along +z from a spot with nothing of the yard ahead, so the probe finds nothing.
  void lookAway() { look({30, 1.7f, 30}, {30, 1.7f, 40}); }
  bool shown(int i) const { return prompts[static_cast<std::size_t>(i)]->activeSelf(); }
  // Needs a yard built with the rope, as grapling is null otherwise.
  Rope& rope() const { return *grapling->_rope; }
  Vec3 hookAt() const { return hook->transform().position(); }

  /// Takes the hook from beside the crane and carries it to the tree, looking at it.
  void carryToTree() {
    look({1, 1.7f, -4.5f}, hookAt());
    // Lets the probe find the hook and the winch take note of it before the grab.
    runFrames(2);
    crane->GrabHook();
    // 12 m in steps of 0.025 m make 480 frames, or 8 s. The walk ends about 1.2 m from the tree's
    // near face at z = -17.7, within the probe's reach.
    for (float z = -4.5f; z > -16.5f; z -= 0.025f) {  // 1.5 m/s
      look({0.8f, 1.7f, z}, {0, 1.7f, -18});
      runFrames(1);
    }
  }

  Rigidbody* truck = nullptr;
  BoxCollider* body = nullptr;
  Transform* origin = nullptr;
  Rigidbody* hook = nullptr;
  GrapplingHook* grapling = nullptr;
  HookRay* ray = nullptr;
  Transform* hold = nullptr;
  Slider* slider = nullptr;
  WheelCollider* stray = nullptr;
  std::vector<SceneObject*> prompts;
  CranePhysc* crane = nullptr;
};

TEST_F(CraneTest, TheProbeFindsOnlyTheHookAndTreesWithinReach) {
  struct Case {
    const char* what;
    Vec3 eye, target;
    const char* key;
  };
  // The tree's near face is at z = -17.7: an eye at -15.5 is 2.2 m away and finds it, one at -14.5
  // is 3.2 m away and does not.
  const Case cases[] = {
      {"tree", {0, 1.7f, -15.5f}, {0, 1.7f, -18}, "Tree"},
      {"hook", {1, 1.7f, -4.5f}, {0, 2.2f, -3.2f}, "Wrench"},
      {"the truck", {3, 1.2f, 0}, {0, 1.2f, 0}, ""},
      {"a stone", {6, 0.5f, -8}, {6, 0.5f, -10}, ""},
      {"a tree out of reach", {0, 1.7f, -14.5f}, {0, 1.7f, -18}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Put to sleep first, so that an enabled winch afterwards can only have been woken by the
    // look.
    crane->setEnabled(false);
    look(c.eye, c.target);
    runFrames(1);
    EXPECT_EQ(ray->_key, c.key);
    EXPECT_EQ(ray->CanAttach, *c.key != 0);
    // A look at a hook or a tree wakes the winch.
    EXPECT_EQ(crane->enabled(), *c.key != 0);
    if (*c.key) {
      EXPECT_LT(distance(ray->_arrachPoint, c.eye), HookRay::kReach);
    }
  }
  // Back in the cab (the walker asleep), nothing is looked at any more.
  look({0, 1.7f, -15.5f}, {0, 1.7f, -18});
  runFrames(1);
  // No frame runs before the checks, so switching the probe off has to clear the key by itself.
  ray->sceneObject().setActive(false);
  EXPECT_EQ(ray->_key, "");
  EXPECT_FALSE(ray->CanAttach);
}

// Prompt 0 goes with any usable target. Beside it, 1 stands for a hook that can be taken, 4 for
// one being carried, 2 for one carried to a tree and 3 for one hooked on.
TEST_F(CraneTest, PromptsFollowWhatIsLookedAtAndTheHooksState) {
  look({1, 1.7f, -4.5f}, hookAt());
  runFrames(2);
  EXPECT_TRUE(crane->detached);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(i), i <= 1) << i;
  lookAway();
  runFrames(1);
  EXPECT_FALSE(shown(0));
  look({1, 1.7f, -4.5f}, hookAt());
  runFrames(1);
  crane->GrabHook();
  runFrames(1);
  EXPECT_TRUE(shown(0) && shown(4) && !shown(1)) << "carrying";
  carryToTree();
  EXPECT_TRUE(shown(0) && shown(2) && !shown(4)) << "at the tree";
  crane->AttachDetach();
  look({0.8f, 1.7f, -15.5f}, hookAt());
  runFrames(1);
  EXPECT_TRUE(shown(0) && shown(3) && !shown(2)) << "hooked on, looking at the hook";
}

TEST_F(CraneTest, CarriedTooFarTheHookDropsAndIsReeledHomeAndStowed) {
  for (bool watching : {false, true}) {
    SCOPED_TRACE(watching ? "watching the hook come home" : "looking away");
    if (watching) {
      // The first pass leaves the yard changed, so the second starts in a new engine, and build()
      // renews the fixture's pointers.
      restartEngine();
      build();
    }
    look({1, 1.7f, -4.5f}, hookAt());
    runFrames(2);
    crane->GrabHook();
    EXPECT_TRUE(crane->Holding && hook->isKinematic && !crane->detached);
    // The lowest ratio of cable length to distance met on the walk. With 4 m of cable at 10 m it
    // would be 0.4.
    float worstShare = 1;
    // The rope limit of 25 should end the walk; the bound of 40 only stops the loop if the hook
    // never drops.
    for (float x = 1; crane->Holding && x < 40; x += 0.025f) {  // 1.5 m/s away from the truck
      look({x, 1.7f, -4.5f}, {x + 5, 1.7f, -4.5f});
      runFrames(1);
      ASSERT_TRUE(hookAt().isFinite());
      // Under 2 m, an error of 0.1 m would shift the ratio by more than the 0.05 allowed after the
      // loop.
      if (rope().built() && crane->Distance > 2)
        worstShare = std::min(worstShare, rope().restLength() / crane->Distance);
      if (crane->Holding) {
        EXPECT_LE(crane->Distance, crane->ropeLimit);
      }
    }
    // Paid out as the player walked, the cable never held the player back.
    EXPECT_GT(worstShare, CranePhysc::kPayOutShare - 0.05f);
    EXPECT_FALSE(crane->Holding);
    EXPECT_TRUE(crane->detached);
    EXPECT_FALSE(hook->isKinematic);
    EXPECT_FALSE(crane->HookUI->activeSelf());
    if (watching) look({1.5f, 1.7f, -4.2f}, origin->position());
    else lookAway();
    runSeconds(30);
    EXPECT_TRUE(hook->isKinematic);
    EXPECT_EQ(&hook->transform().parent()->sceneObject(), &origin->sceneObject());
    // Exactly at the origin: what the boarding logic checks before it switches the rope off.
    EXPECT_EQ(hookAt(), origin->position());
    EXPECT_FALSE(rope().built());
    EXPECT_FALSE(grapling->_renderer->enabled());
    EXPECT_FALSE(crane->pulling);
    // Once the hook is stowed the winch goes back to sleep, unless the player is still looking at
    // the hook, which keeps the winch and prompt 0 on.
    EXPECT_EQ(crane->enabled(), watching);
    EXPECT_EQ(shown(0), watching);
    EXPECT_FALSE(logHas("not finite"));
  }
}

TEST_F(CraneTest, HookedOnTheCableOnlyPaysOutUntilTheSliderWindsItTautThenPullsTheTruck) {
  carryToTree();
  ASSERT_EQ(ray->_key, "Tree");
  // A leftover setting, so that the 0 checked below proves that hooking on resets the slider.
  slider->setValue(0.7f);
  crane->AttachDetach();
  EXPECT_TRUE(crane->Attached && !crane->Holding && !crane->locked);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_TRUE(crane->HookUI->activeSelf());
  EXPECT_EQ(hookAt(), ray->_arrachPoint);
  const float startZ = truck->position().z;
  lookAway();
  runSeconds(2);
  // Slider at 0: the cable pays out to 40 % and no more; the truck stays.
  EXPECT_GE(rope().restLength(), CranePhysc::kPayOutShare * crane->Distance - 0.05f);
  // From the crane to the tree's face is about 14.5 m, so the cable settles near 5.8 m.
  EXPECT_LT(rope().restLength(), CranePhysc::kPayOutShare * crane->Distance + 0.2f);
  EXPECT_NEAR(truck->position().z, startZ, 0.02f);
  // The player gets back in with the hook on the tree: it is away from the origin and the rope stays.
  EXPECT_GT(distance(hookAt(), origin->position()), 10);
  EXPECT_TRUE(rope().built());

  slider->setValue(1);
  float lockedAt = -1;
  // Steps one frame at a time to catch the moment of locking, and gives up after 20 s.
  for (int f = 0; f < 60 * 20 && lockedAt < 0; ++f) {
    runFrames(1);
    if (crane->locked) lockedAt = static_cast<float>(f) / 60;
  }
  // A lock in the very first frame would give 0 and fail too, because winding in has to take time.
  ASSERT_GT(lockedAt, 0) << "never wound taut";
  EXPECT_LE(rope().restLength(), CranePhysc::kTautShare * crane->Distance + 0.01f);
  // Every wheel in the scene was let go, not only the truck's.
  EXPECT_NE(std::find(crane->wheels.begin(), crane->wheels.end(), Ref<WheelCollider>(stray)), crane->wheels.end());
  EXPECT_EQ(stray->brakeTorque(), 0);
  EXPECT_GT(stray->motorTorque(), 0);
  runSeconds(3);
  // 37 kN against 22 kN of friction: the box slides towards the tree.
  EXPECT_LT(truck->position().z, startZ - 2);
  // Back at 0 the slider only releases the cable; the hook stays on the tree.
  slider->setValue(0);
  runFrames(1);
  EXPECT_FALSE(crane->locked);
  EXPECT_TRUE(crane->Attached);

  // Driven away beyond the rope's limit, the truck tears the hook off the tree.
  truck->setPosition({0, 1, 20});
  // The crane now stands near z = 16.8, about 34.5 m from the tree's face and well past the limit
  // of 25.
  runFrames(2);
  EXPECT_FALSE(crane->Attached);
  EXPECT_TRUE(crane->detached);
  EXPECT_FALSE(hook->isKinematic);
  EXPECT_FALSE(crane->HookUI->activeSelf());
}

TEST_F(CraneTest, TheCraneOriginFollowsTheCraneWithTheHookBoneOnTheHook) {
  SceneObject* bone = scene().find("Bone_hook_follow");
  ASSERT_NE(bone, nullptr);
  // build() put this bone under the truck; by now it has been moved under the hook, with no
  // offset.
  EXPECT_EQ(bone->transform().parent(), &hook->transform());
  EXPECT_EQ(bone->transform().localPosition(), Vec3{});
  truck->setVelocity({0, 0, 3});
  runSeconds(1);
  // Friction slows the sliding box by about 2.9 m/s each second, so from 3 m/s it covers roughly
  // 1.5 m before it stops.
  EXPECT_GT(truck->position().z, 1);
  EXPECT_LT(distance(origin->position(), scene().find("CranePos")->transform().position()), 0.1f);
}

TEST_F(CraneTest, AMissingReferenceFailsTheFrameWithOneLineNamingIt) {
  // SetUp has already built a yard with a rope, so the one without needs a fresh scene.
  restartEngine();
  build(false);
  runSeconds(1);
  const char* line = "NullReferenceException in GameEngine (CranePhysc.onFrame): field _grapling is not set";
  // About sixty frames have run, yet the line stands once: the failure is not logged again with
  // each frame.
  EXPECT_EQ(engine->log().count(line), 1u) << engine->log().contains("_grapling");
  // The rest of the level goes on.
  truck->setVelocity({0, 0, 3});
  runSeconds(0.5);
  EXPECT_GT(truck->position().z, 0.5f);
}

}  // namespace
}  // namespace snow::test

namespace snow::test {
namespace {

TEST(CraneContentTest, ACraneWithoutHookOrOriginIsNamedByTheContentCheck) {
  TempDir dir;
  auto write = [&](const std::string& rel, const std::string& text) {
    auto p = dir.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
  write("garage/pack.json", R"({"name": "garage", "scenes": {"Yard": "scenes/Yard.json"}, "assets": []})");
  // The winch gets its hold point, rope, probe, panel and prompts here, but neither _Hook nor
  // Origin.
  write("garage/scenes/Yard.json", R"({"objects": [
      {"name": "Probe", "components": [{"type": "HookRay"}], "children": [{"name": "Hold"}]},
      {"name": "Cable", "components": [{"type": "SphereCollider"},
        {"type": "GrapplingHook", "myHook": "Cable:SphereCollider", "character": "Cable:SphereCollider"}]},
      {"name": "HookUI", "components": [{"type": "Slider"}]},
      {"name": "GameEngine", "components": [{"type": "CranePhysc", "HoldPoint": "Probe/Hold",
        "_grapling": "Cable:GrapplingHook", "_hookray": "Probe:HookRay", "HookUI": "HookUI",
        "_hookSlider": "HookUI:Slider", "gad": ["HookUI", "HookUI", "HookUI", "HookUI", "HookUI"]}]}]})");
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine engine(cfg);
  registerGameComponents(engine.registry());
  std::ostringstream out;
  EXPECT_EQ(checkContent(dir.path(), engine.registry(), out, &engine), 1);
  const std::string report = out.str();
  for (const char* field : {"_Hook", "Origin"})
    EXPECT_NE(report.find(std::string("garage/scenes/Yard.json: GameEngine: CranePhysc.") + field), std::string::npos)
        << report;
  // HoldPoint is filled in, so naming it would be a false alarm.
  EXPECT_EQ(report.find("HoldPoint"), std::string::npos) << report;
}

}  // namespace
}  // namespace snow::test
