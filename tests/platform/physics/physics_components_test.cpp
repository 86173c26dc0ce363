// The physics components in a running engine: bodies and transforms, triggers and collisions
// delivered to both sides, ray hits mapped back to components, terrain, wheels, lifetimes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/component_type.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

/// Keeps every trigger entry and collision it is told of.
class Listener : public Component {
 public:
  std::vector<TriggerEntry> entries;
  std::vector<Collision> collisions;
  void onTriggerEntry(const TriggerEntry& e) override { entries.push_back(e); }
  void onCollision(const Collision& c) override { collisions.push_back(c); }
};

/// Fails on every event, like a script reading a reference nobody set.
class Thrower : public Component {
 public:
  void onCollision(const Collision&) override { throw NullReferenceError("Needle"); }
};

class PhysicsComponentsTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    r.add<Listener>("Listener");
    r.add<Thrower>("Thrower");
  }

  /// An object set up completely while inactive, then switched on (so the world sees the
  /// finished set-up at once).
  SceneObject& make(const std::string& name, Vec3 position, const std::function<void(SceneObject&)>& setUp,
                    SceneObject* parent = nullptr) {
    SceneObject& o = scene().createObject(name, parent);
    o.setActive(false);
    if (parent) o.transform().setLocalPosition(position);
    else o.transform().setPosition(position);
    setUp(o);
    o.setActive(true);
    return o;
  }
  /// A static slab whose top face is at y = 0.
  SceneObject& ground(float half = 50) {
    return make("Ground", {0, -0.5f, 0}, [&](SceneObject& o) {
      o.addComponent<BoxCollider>().size = {2 * half, 1, 2 * half};
    });
  }
  SceneObject& crate(const std::string& name, Vec3 position, float mass = 1) {
    return make(name, position, [&](SceneObject& o) {
      o.addComponent<BoxCollider>();
      o.addComponent<Rigidbody>().mass = mass;
    });
  }
  PhysicsScene& physics() { return scene().physics(); }
};

TEST_F(PhysicsComponentsTest, BodyFallsOntoGroundAndItsTransformFollowsKeepingScale) {
  ground();
  // Half a metre high, stretched to 1 m by the scale: the shape must carry the scale.
  SceneObject& box = make("Box", {0, 5, 0}, [](SceneObject& o) {
    o.transform().setLocalScale({2, 2, 1});
    o.addComponent<BoxCollider>().size = {0.5f, 0.5f, 1};
    o.addComponent<Rigidbody>();
  });
  Rigidbody& rb = *box.getComponent<Rigidbody>();
  runFrames(30);  // 0.5 s: 25 steps of free fall
  EXPECT_NEAR(box.transform().position().y, 5 - 9.81f * 0.02f * 0.02f * 25 * 26 / 2, 0.02f);
  runSeconds(3);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box.transform().position().x, 0, 0.01f);
  EXPECT_LT(angleBetween(box.transform().rotation(), Quat{}), 1.0f);
  EXPECT_EQ(box.transform().localScale(), (Vec3{2, 2, 1}));
  EXPECT_NEAR(distance(rb.position(), box.transform().position()), 0, 1e-5f);
}

TEST_F(PhysicsComponentsTest, TransformMovedByCodeTeleportsTheBody) {
  ground();
  SceneObject& box = crate("Box", {0, 0.5f, 0});
  Rigidbody& rb = *box.getComponent<Rigidbody>();
  runSeconds(1);
  box.transform().setPosition({3, 4, -2});
  runFrames(1, 0.02f);
  EXPECT_NEAR(rb.position().x, 3, 1e-4f);
  EXPECT_NEAR(rb.position().z, -2, 1e-4f);
  EXPECT_GT(rb.position().y, 3.9f);
  EXPECT_LT(rb.position().y, 4.0f);  // and falls from there
  EXPECT_EQ(box.transform().position(), rb.position());

  // A kinematic body goes where its transform is put and stays there.
  SceneObject& lift = make("Lift", {10, 1, 0}, [](SceneObject& o) {
    o.addComponent<BoxCollider>();
    o.addComponent<Rigidbody>().isKinematic = true;
  });
  lift.transform().setPosition({10, 2, 0});
  runSeconds(0.5);
  EXPECT_NEAR(distance(lift.getComponent<Rigidbody>()->position(), {10, 2, 0}), 0, 1e-5f);
  EXPECT_EQ(lift.transform().position(), (Vec3{10, 2, 0}));
}

TEST_F(PhysicsComponentsTest, StaticTriggerPutWhereABodySleepsTriggersOnceForBothSides) {
  // A checkpoint moved by code to its next waypoint, or switched on there, while the truck
  // stands still on that spot.
  for (bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "moved" : "switched on");
    restartEngine();
    ground();
    SceneObject& box = crate("Box", {0, 0.5f, 0});
    Listener& boxEars = box.addComponent<Listener>();
    SceneObject& gate = make("Gate", {40, 1, 0}, [](SceneObject& o) {
      auto& c = o.addComponent<BoxCollider>();
      c.isTrigger = true;
      c.size = {3, 2, 3};
      o.addComponent<Listener>();
    });
    Listener& gateEars = *gate.getComponent<Listener>();
    if (!moved) gate.setActive(false);
    runSeconds(4);  // long enough for the box to fall asleep
    ASSERT_TRUE(physics().world().isSleeping(box.getComponent<Rigidbody>()->id()));
    EXPECT_TRUE(gateEars.entries.empty());

    gate.transform().setPosition({0, 1, 0});
    if (!moved) gate.setActive(true);
    runSeconds(1);
    ASSERT_EQ(gateEars.entries.size(), 1u);
    ASSERT_EQ(boxEars.entries.size(), 1u);
    for (const TriggerEntry* e : {&gateEars.entries[0], &boxEars.entries[0]}) {
      EXPECT_EQ(e->trigger.get(), gate.getComponent<Collider>());
      EXPECT_EQ(e->other.get(), box.getComponent<Collider>());
      EXPECT_EQ(e->triggerObject.get(), &gate);
      EXPECT_EQ(e->otherObject.get(), &box);
    }
    EXPECT_TRUE(physics().world().warnings().empty());
  }
}

TEST_F(PhysicsComponentsTest, CollisionReachesBothSidesAndTheBodysObjectWithTheImpactSpeed) {
  SceneObject& floor = ground();
  floor.addComponent<Thrower>();  // fails first; the listener after it still hears
  Listener& floorEars = floor.addComponent<Listener>();
  // A compound: the body on the root, its sphere on a child. Bottom 1.25 m above the floor.
  SceneObject& ball = make("Ball", {0, 1.75f, 0}, [](SceneObject& o) { o.addComponent<Rigidbody>(); });
  SceneObject& shell = make(
      "Shell", {0, 0, 0}, [](SceneObject& o) { o.addComponent<SphereCollider>(); }, &ball);
  Listener& ballEars = ball.addComponent<Listener>();
  Listener& shellEars = shell.addComponent<Listener>();
  runSeconds(2);

  ASSERT_EQ(floorEars.collisions.size(), 1u);
  ASSERT_EQ(ballEars.collisions.size(), 1u);
  ASSERT_EQ(shellEars.collisions.size(), 1u);
  float impact = std::sqrt(2 * 9.81f * 1.25f);
  const Collision& down = ballEars.collisions[0];
  const Collision& up = floorEars.collisions[0];
  EXPECT_EQ(down.collider.get(), shell.getComponent<Collider>());
  EXPECT_EQ(down.other.get(), floor.getComponent<Collider>());
  EXPECT_EQ(down.otherObject.get(), &floor);
  EXPECT_EQ(down.otherBody.get(), nullptr);
  EXPECT_EQ(up.collider.get(), floor.getComponent<Collider>());
  EXPECT_EQ(up.other.get(), shell.getComponent<Collider>());
  EXPECT_EQ(up.otherBody.get(), ball.getComponent<Rigidbody>());
  EXPECT_EQ(up.otherObject.get(), &shell);
  EXPECT_NEAR(down.relativeSpeed, impact, 0.25f);
  EXPECT_NEAR(up.relativeSpeed, down.relativeSpeed, 1e-5f);
  EXPECT_LT(down.relativeVelocity.y, -4);  // the ball's side moved down into the floor
  EXPECT_GT(up.relativeVelocity.y, 4);
  ASSERT_FALSE(down.contacts.empty());
  ASSERT_FALSE(up.contacts.empty());
  EXPECT_GT(down.contacts[0].normal.y, 0.9f);  // normals point at the receiver
  EXPECT_LT(up.contacts[0].normal.y, -0.9f);
  EXPECT_NEAR(down.contacts[0].point.y, 0, 0.05f);
  EXPECT_EQ(engine->log().count("NullReferenceException in Ground (Thrower.onCollision): Needle"), 1u);
}

TEST_F(PhysicsComponentsTest, RayDownOnAMeshGivesTheTextureCoordinateAndTheObject) {
  // A 10 m square, uv (0,0) at its -x -z corner, stretched to 20 m by the object's scale.
  SceneObject& sheet = make("Sheet", {100, 2, 0}, [](SceneObject& o) {
    o.transform().setLocalScale({2, 1, 2});
    o.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {0, 2, 1, 1, 2, 3},
                                           {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  });
  // A lid on another layer: masked out, the ray passes through it.
  SceneObject& lid = make("Lid", {100, 5, 0}, [](SceneObject& o) {
    o.layer = 3;
    o.addComponent<BoxCollider>().size = {30, 0.1f, 30};
  });
  struct Case {
    float x, z, u, v;
  };
  for (Case c :
       {Case{104, -6, 0.7f, 0.2f}, Case{92, 8, 0.1f, 0.9f}, Case{100, 0, 0.5f, 0.5f}, Case{109, 9, 0.95f, 0.95f}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    auto hit = physics().raycast({c.x, 10, c.z}, {0, -1, 0}, 50, ~(1u << 3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &sheet);
    EXPECT_EQ(hit->collider, sheet.getComponent<Collider>());
    EXPECT_EQ(hit->body, nullptr);
    EXPECT_NEAR(hit->distance, 8, 1e-3f);
    EXPECT_NEAR(hit->textureCoord.x, c.u, 1e-3f);
    EXPECT_NEAR(hit->textureCoord.y, c.v, 1e-3f);
    EXPECT_TRUE(hit->triangleIndex == 0 || hit->triangleIndex == 1);
    auto blocked = physics().raycast({c.x, 10, c.z}, {0, -1, 0}, 50);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->object, &lid);
  }
}

TEST_F(PhysicsComponentsTest, HillTerrainMatchesItsRaysAndHoldsABody) {
  SceneObject& land = make("Land", {-100, 0, -100}, [](SceneObject& o) {
    auto& t = o.addComponent<TerrainCollider>();
    t.resolution = 65;
    t.size = {200, 12, 200};
    t.hillSeed = 7;
  });
  const TerrainCollider& terrain = *land.getComponent<TerrainCollider>();
  auto [lo, hi] = std::minmax_element(terrain.samples().begin(), terrain.samples().end());
  EXPECT_EQ(*lo, 0.0f);
  EXPECT_EQ(*hi, 1.0f);
  // Points inside cells on both sides of their diagonals, and one on a sample.
  for (Vec3 p : {Vec3{10.3f, 0, 20.1f}, Vec3{-33.9f, 0, 47.2f}, Vec3{71.6f, 0, -12.4f}, Vec3{-90.625f, 0, -90.625f}}) {
    auto hit = physics().raycast(p + Vec3{0, 50, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &terrain);
    EXPECT_NEAR(hit->point.y, terrain.heightAt(p), 2e-3f);
  }
  float floorY = terrain.heightAt({10, 0, 20});
  SceneObject& box = crate("Box", {10, floorY + 3, 20}, 50);
  runSeconds(3);
  Vec3 at = box.transform().position();
  EXPECT_NEAR(at.y - terrain.heightAt(at), 0.5f, 0.25f);

  // Hills repeat from their seed and change with it; given heights win when they fit.
  TerrainCollider& same = scene().createObject("Same").addComponent<TerrainCollider>();
  same.resolution = 65;
  same.hillSeed = 7;
  same.rebuild();
  EXPECT_EQ(same.samples(), terrain.samples());
  TerrainCollider& other = scene().createObject("Other").addComponent<TerrainCollider>();
  other.resolution = 65;
  other.hillSeed = 8;
  other.rebuild();
  EXPECT_NE(other.samples(), terrain.samples());
}

TEST_F(PhysicsComponentsTest, DrivenWheelsAreGroundedTurnAndPushTheBody) {
  // Far from the origin too, where world coordinates round to a tenth of a millimetre: the
  // wheels and the cab must keep their places on the body, not be rebuilt every step.
  for (Vec3 start : {Vec3{0, 1, 0}, Vec3{900, 1, -900}}) {
    SCOPED_TRACE(std::to_string(start.x));
    restartEngine();
    SceneObject& floor = make("Ground", {start.x, -0.5f, start.z}, [](SceneObject& o) {
      o.addComponent<BoxCollider>().size = {100, 1, 100};
    });
    SceneObject& cart = make("Cart", start, [](SceneObject& o) {
      o.addComponent<BoxCollider>().size = {2, 0.5f, 4};
      o.addComponent<Rigidbody>().mass = 1000;
    });
    Collider& cab = *make(
                         "Cab", {0, 0.75f, 1}, [](SceneObject& o) { o.addComponent<BoxCollider>(); }, &cart)
                         .getComponent<Collider>();
    std::vector<WheelCollider*> wheels;
    for (Vec3 at :
         {Vec3{-0.9f, -0.2f, 1.5f}, Vec3{0.9f, -0.2f, 1.5f}, Vec3{-0.9f, -0.2f, -1.5f}, Vec3{0.9f, -0.2f, -1.5f}})
      make(
          "Wheel", at,
          [&](SceneObject& o) {
            auto& w = o.addComponent<WheelCollider>();
            w.radius = 0.4f;
            wheels.push_back(&w);
          },
          &cart);
    Rigidbody& rb = *cart.getComponent<Rigidbody>();
    runSeconds(1);
    std::vector<WheelId> ids;
    for (WheelCollider* w : wheels) {
      EXPECT_EQ(w->attachedRigidbody(), &rb);
      EXPECT_TRUE(w->isGrounded());
      EXPECT_EQ(physics().colliderOf(w->state().hitCollider), floor.getComponent<Collider>());
      EXPECT_NEAR(w->rpm(), 0, 1);
      ids.push_back(w->id());
    }
    ColliderId cabId = cab.id();
    EXPECT_EQ(cab.attachedRigidbody(), &rb);
    float startZ = cart.transform().position().z;
    for (WheelCollider* w : wheels) w->setMotorTorque(600);
    runSeconds(2);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      EXPECT_TRUE(wheels[i]->isGrounded());
      EXPECT_GT(wheels[i]->rpm(), 10);
      EXPECT_EQ(wheels[i]->id(), ids[i]);
    }
    EXPECT_EQ(cab.id(), cabId);
    EXPECT_GT(rb.velocity().z, 0.5f);
    EXPECT_GT(cart.transform().position().z, startZ + 0.5f);
  }
}

TEST_F(PhysicsComponentsTest, DestroyedColliderStopsBeingHit) {
  // Destroying the object frees it at the end of the frame; destroying the component takes
  // it out of the world at once.
  for (bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "object" : "component");
    SceneObject& wall = make("Wall", {0, 0, 20}, [](SceneObject& o) { o.addComponent<BoxCollider>(); });
    ASSERT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 1}, 50));
    if (wholeObject) {
      scene().destroy(wall);
      runFrames(1);
    } else {
      scene().destroy(*wall.getComponent<Collider>());
    }
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 50));
    runFrames(1);
  }
}

TEST_F(PhysicsComponentsTest, InactiveBodyStaysPutAndOutOfTheWorldUntilActiveAgain) {
  SceneObject& box = crate("Box", {0, 5, 0});
  Rigidbody& rb = *box.getComponent<Rigidbody>();
  box.setActive(false);
  runSeconds(1);
  EXPECT_EQ(box.transform().position(), (Vec3{0, 5, 0}));
  EXPECT_FALSE(rb.hasBody());
  EXPECT_FALSE(physics().raycast({0, 10, 0}, {0, -1, 0}, 20));
  box.setActive(true);
  runSeconds(0.5);
  EXPECT_LT(box.transform().position().y, 4);
  EXPECT_TRUE(physics().raycast({0, 10, 0}, {0, -1, 0}, 20));
}

TEST_F(PhysicsComponentsTest, ImpossibleValuesAreRefusedOnceNamingObjectAndField) {
  ground();
  SceneObject& bad = make("Bad", {0, 0.3f, 0}, [](SceneObject& o) {
    o.addComponent<SphereCollider>().radius = 0;
    o.addComponent<Rigidbody>().mass = -5;
  });
  runSeconds(2);
  EXPECT_EQ(engine->log().count("Bad (SphereCollider.radius): must be above 0, got 0"), 1u);
  EXPECT_EQ(engine->log().count("Bad (Rigidbody.mass): must be above 0, got -5"), 1u);
  // Still a working body at the safe minimum: it fell and rests on the ground.
  EXPECT_NEAR(bad.transform().position().y, PhysicsScene::kMinLength, 0.02f);
}

TEST_F(PhysicsComponentsTest, WalkingCharacterMovesItsTransformAndEntersTriggers) {
  ground();
  SceneObject& gate = make("Gate", {0, 1, 5}, [](SceneObject& o) {
    auto& c = o.addComponent<BoxCollider>();
    c.isTrigger = true;
    c.size = {4, 2, 1};
    o.addComponent<Listener>();
  });
  SceneObject& walker = make("Walker", {0, 0.05f, 0}, [](SceneObject& o) { o.addComponent<CharacterController>(); });
  CharacterController& cc = *walker.getComponent<CharacterController>();
  for (int i = 0; i < 50; ++i) {
    cc.move({0, -0.05f, 0.15f});
    runFrames(1, 0.02f);
  }
  EXPECT_NEAR(walker.transform().position().z, 7.5f, 0.05f);
  EXPECT_NEAR(walker.transform().position().y, 0, 0.06f);
  EXPECT_TRUE(cc.isGrounded());
  const auto& entries = gate.getComponent<Listener>()->entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].otherObject.get(), &walker);
  EXPECT_EQ(entries[0].other.get(), nullptr);
}

TEST_F(PhysicsComponentsTest, BallJointHoldsABodyToTheWorldFromItsFirstFrame) {
  SceneObject& lamp = make("Lamp", {0, 5, 0}, [](SceneObject& o) {
    o.addComponent<BoxCollider>();
    o.addComponent<Rigidbody>();
    o.addComponent<BallJoint>().anchor = {0, 0.5f, 0};
  });
  runSeconds(2);
  EXPECT_TRUE(lamp.getComponent<Joint>()->id());
  EXPECT_NEAR(lamp.transform().transformPoint({0, 0.5f, 0}).y, 5.5f, 0.02f);
}

}  // namespace
}  // namespace snow::test
