// A winch's rope in a running scene: from an 8 t truck to a tree (or to a 1 kg hook), wound by
// its cursor every frame from the whole distance to a tenth at ten times the winch's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/rope.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

constexpr float kTruckMass = 8000;
constexpr float kHookMass = 1;
constexpr float kTension = 500;       // N, the rope's cap
constexpr float kWindSpeed = 10 * 2;  // m/s: ten times the winch's 2 m/s
constexpr float kAccelLimit = 0.07f;  // m/s^2 the rope alone may give the truck: its cap / 8 t and a little
constexpr float kStep = 0.02f;

// Winds the rope on its object each frame as the winch's cursor does, and at each physics
// step (before the world moves) samples what the last step did.
class Winch : public Component {
 public:
  Rope* rope = nullptr;
  Rigidbody* truck = nullptr;
  Rigidbody* hook = nullptr;
  float floor = 0;  // m, the rest length it winds to
  float worstPull = 0, worstAccel = 0, worstEnergy = 0;
  bool allFinite = true;
  int steps = 0;

  static void describe(ClassBuilder<Winch>&) {}
  void onFrame() override {
    if (rope->built()) rope->setRestLength(std::max(floor, rope->restLength() - kWindSpeed * time().deltaTime()));
  }
  void onPhysicsStep() override {
    rope->drawnPoints(1, points_);
    for (Vec3 p : points_) allFinite = allFinite && p.isFinite();
    Vec3 v = truck->velocity();
    allFinite = allFinite && v.isFinite() && std::isfinite(rope->length());
    if (steps > 0) {
      worstPull = std::max(worstPull, rope->pull(0).length());
      // Along the frictionless ground, all of it the rope's doing.
      Vec3 dv = v - lastVelocity_;
      worstAccel = std::max(worstAccel, std::hypot(dv.x, dv.z) / kStep);
      float energy = 0.5f * kTruckMass * v.lengthSquared();
      if (hook && !hook->isKinematic) energy += 0.5f * kHookMass * hook->velocity().lengthSquared();
      if (before_.size() == points_.size())
        for (std::size_t i = 0; i < points_.size(); ++i)
          energy += 0.5f * (rope->mass / static_cast<float>(points_.size())) *
                    ((points_[i] - before_[i]) / kStep).lengthSquared();
      worstEnergy = std::max(worstEnergy, energy);
    }
    lastVelocity_ = v;
    before_ = points_;
    ++steps;
  }

 private:
  std::vector<Vec3> points_, before_;
  Vec3 lastVelocity_;
};

class RopeSceneTest : public test::EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { r.add<Winch>("Winch"); }

  static float offLine(const std::vector<Vec3>& points) {
    Vec3 a = points.front(), d = (points.back() - a).normalized();
    float worst = 0;
    for (Vec3 p : points) worst = std::max(worst, (p - a - d * dot(p - a, d)).length());
    return worst;
  }
};

TEST_F(RopeSceneTest, WinchRopeWoundToATenthPullsAnEightTonneTruckWithItsCapOnly) {
  enum class End { Tree, HookOnTree, LooseHook };
  for (End end : {End::Tree, End::HookOnTree, End::LooseHook}) {
    SCOPED_TRACE(end == End::Tree ? "tree" : end == End::HookOnTree ? "hook on the tree" : "loose hook");
    restartEngine();
    SceneObject& ground = scene().createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    auto& floorBox = ground.addComponent<BoxCollider>();
    floorBox.size = {400, 1, 400};
    floorBox.friction = 0;
    SceneObject& truckObject = scene().createObject("Truck");
    truckObject.transform().setPosition({0, 1, 0});
    auto& truckBox = truckObject.addComponent<BoxCollider>();
    truckBox.size = {2.5f, 2, 6};
    truckBox.friction = 0;
    auto& truck = truckObject.addComponent<Rigidbody>();
    truck.mass = kTruckMass;
    SceneObject& winchPoint = scene().createObject("Origin", &truckObject);
    winchPoint.transform().setLocalPosition({0, 0.5f, 3});
    SceneObject& tree = scene().createObject("Tree");
    tree.tag = "Tree";
    tree.transform().setPosition({0, 5, 20.3f});
    tree.addComponent<BoxCollider>().size = {0.6f, 10, 0.6f};
    SceneObject& treePoint = scene().createObject("Bark", &tree);
    treePoint.transform().setLocalPosition({0, -3.5f, -0.3f});

    Transform* far = &treePoint.transform();
    Rigidbody* hook = nullptr;
    if (end != End::Tree) {
      SceneObject& h = scene().createObject("Hook");
      h.tag = "Wrench";
      h.transform().setPosition(end == End::HookOnTree ? Vec3{0, 1.5f, 20} : Vec3{0, 0.1f, 18});
      h.addComponent<SphereCollider>().radius = 0.1f;
      hook = &h.addComponent<Rigidbody>();
      hook->mass = kHookMass;
      hook->isKinematic = end == End::HookOnTree;  // hooked on: it stays where it was put
      far = &h.transform();
    }
    runFrames(30);  // settled on the ground

    SceneObject& cable = scene().createObject("Cable", &winchPoint);
    auto& rope = cable.addComponent<Rope>();
    rope.maxTension = kTension;
    rope.startAnchor = &winchPoint.transform();
    rope.endAnchor = far;
    rope.controlPoints = {{}, cable.transform().inverseTransformPoint(far->position())};
    rope.build();
    ASSERT_TRUE(rope.built());
    const float span = distance(winchPoint.transform().position(), far->position());
    EXPECT_NEAR(rope.restLength(), span, 1e-3f);

    auto& winch = truckObject.addComponent<Winch>();
    winch.rope = &rope;
    winch.truck = &truck;
    winch.hook = hook;
    winch.floor = 0.1f * span;
    runSeconds(5);

    EXPECT_GT(winch.steps, 240);
    EXPECT_TRUE(winch.allFinite);
    EXPECT_FLOAT_EQ(rope.restLength(), 0.1f * span);
    // The rope pulls the truck with its cap, never the jerk of the whole winding.
    EXPECT_LT(winch.worstPull / kTruckMass, kAccelLimit);
    EXPECT_LT(winch.worstAccel, kAccelLimit);
    // What moves has at most the work the cap can do over the span.
    EXPECT_LT(winch.worstEnergy, kTension * span);
    std::vector<Vec3> points;
    rope.drawnPoints(1, points);
    if (end == End::LooseHook) {
      // Hauled to the truck and held there at a tenth of the distance.
      EXPECT_LT(distance(hook->position(), winchPoint.transform().position()), 0.1f * span + 0.2f);
    } else {
      EXPECT_GT(winch.worstPull, kTension * 0.9f);
      EXPECT_LT(offLine(points), 0.005f);  // taut: drawn straight
      // The truck crept towards the tree under the cap alone: 500 N on 8 t for 5 s is 0.8 m.
      EXPECT_GT(truck.position().z, 0.5f);
      EXPECT_LT(truck.position().z, 1.1f);
    }
    EXPECT_FALSE(logHas("not finite"));
  }
}

}  // namespace
}  // namespace snow
