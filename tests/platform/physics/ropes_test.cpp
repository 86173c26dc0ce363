// Distance joints and ropes: lengths changed while they run, the force they carry, and a
// winch's rope between a tree and an 8 t truck wound far shorter than the distance.
#include <string>

#include "physics_test_fixture.h"

namespace snow::test {
namespace {

class RopesTest : public PhysicsTest {
 protected:
  static bool finite(const std::vector<Vec3>& points) {
    for (Vec3 p : points)
      if (!p.isFinite()) return false;
    return true;
  }
  // m: how far the points stray from the straight line between the first and the last.
  static float offLine(const std::vector<Vec3>& points) {
    Vec3 a = points.front(), b = points.back(), d = (b - a).normalized();
    float worst = 0;
    for (Vec3 p : points) {
      Vec3 v = p - a;
      worst = std::max(worst, (v - d * dot(v, d)).length());
    }
    return worst;
  }
};

TEST_F(RopesTest, DistanceJointFollowsItsRestLengthCarriesTheLoadAndBreaks) {
  // A 10 kg weight on a 2 m link below a point, let down to 3 m, then overloaded.
  BodyId weight = addBall({0, 8, 0}, 0.2f, 10);
  JointDesc d;
  d.kind = joint_kind::kDistance;
  d.bodyA = weight;
  d.anchor = {0, 8, 0};
  d.anchorB = {0, 10, 0};
  JointId link = world.createJoint(d);
  ASSERT_TRUE(link);
  EXPECT_FLOAT_EQ(world.restLength(link), 2);
  runSeconds(1);
  EXPECT_NEAR(world.position(weight).y, 8, 0.01f);
  // The world's point pulls the weight up with its weight.
  EXPECT_NEAR(world.jointForce(link).y, 98.1f, 1);
  world.setRestLength(link, 3);
  runSeconds(3);
  EXPECT_NEAR(world.jointLength(link), 3, 0.01f);
  EXPECT_NEAR(world.position(weight).y, 7, 0.01f);

  JointDesc weak = d;
  weak.breakForce = 150;
  BodyId second = addBall({5, 7, 0}, 0.2f, 10);
  weak.bodyA = second;
  weak.anchor = {5, 7, 0};
  weak.anchorB = {5, 10, 0};
  JointId fuse = world.createJoint(weak);
  runSeconds(0.5f);
  EXPECT_FALSE(world.isBroken(fuse));
  world.addImpulse(second, {0, -30, 0});  // a jerk of 1500 N over a step
  runSeconds(0.1f);
  EXPECT_TRUE(world.isBroken(fuse));
  EXPECT_EQ(world.jointForce(fuse), Vec3{});
  runSeconds(1);
  EXPECT_LT(world.position(second).y, 4);  // it fell
}

TEST_F(RopesTest, SlackCableOnlyPullsAndCappedOneStretchesAtItsForce) {
  world.setGravity({});
  BodyId a = addBall({0, 1, 0}, 0.2f, 1), b = addBall({4, 1, 0}, 0.2f, 1);
  JointDesc d;
  d.kind = joint_kind::kDistance;
  d.bodyA = a;
  d.bodyB = b;
  d.anchor = {0, 1, 0};
  d.anchorB = {4, 1, 0};
  d.slack = true;
  d.restLength = 5;
  d.maxForce = 20;
  JointId cable = world.createJoint(d);
  ASSERT_TRUE(cable);
  // Closer than its length it holds nothing back.
  world.setLinearVelocity(a, {-1, 0, 0});
  runSeconds(0.5f);
  EXPECT_NEAR(world.linearVelocity(a).x, -1, 1e-4f);
  // Wound in to 1 m it pulls both together at its 20 N and no more.
  world.setLinearVelocity(a, {});
  world.setRestLength(cable, 1);
  float worst = 0;
  for (int i = 0; i < 20; ++i) {
    world.step(kStep);
    worst = std::max(worst, world.jointForce(cable).length());
  }
  EXPECT_NEAR(worst, 20, 0.5f);
  EXPECT_GT(world.linearVelocity(a).x, 0.3f);
  EXPECT_LT(world.linearVelocity(b).x, -0.3f);
}

TEST_F(RopesTest, UnknownKindAndBadValuesAreRefusedByName) {
  BodyId a = addBall({0, 1, 0}, 0.2f, 1);
  JointDesc d;
  d.bodyA = a;
  d.kind = "spring";
  EXPECT_FALSE(world.createJoint(d));
  // Warnings come once per body and call: a second body shows the second.
  d.bodyA = addBall({2, 1, 0}, 0.2f, 1);
  d.kind = joint_kind::kDistance;
  d.breakForce = -1;
  EXPECT_FALSE(world.createJoint(d));
  RopeDesc r;
  r.path = {{0, 0, 0}};
  EXPECT_FALSE(world.createRope(r));
  ASSERT_EQ(world.warnings().size(), 3u);
  EXPECT_NE(world.warnings()[0].find("no joint kind is named \"spring\""), std::string::npos);
  EXPECT_NE(world.warnings()[1].find("break force"), std::string::npos);
  EXPECT_NE(world.warnings()[2].find("at least two points"), std::string::npos);
  EXPECT_TRUE(world.hasJointKind(joint_kind::kHinge));
}

TEST_F(RopesTest, SlackRopesSagAndTautOnesRunStraight) {
  struct Case {
    float rest;  // share of the 8 m between the pins
    bool taut;
  };
  for (Case c : {Case{1.25f, false}, Case{1.02f, false}, Case{0.8f, true}, Case{0.2f, true}}) {
    SCOPED_TRACE(c.rest);
    PhysicsWorld w;
    RopeDesc r;
    r.path = {{0, 10, 0}, {8, 10, 0}};
    r.restLength = 8 * c.rest;
    r.start = RopePin::world({0, 10, 0});
    r.end = RopePin::world({8, 10, 0});
    RopeId rope = w.createRope(r);
    for (int i = 0; i < 200; ++i) w.step(kStep);
    std::vector<Vec3> points;
    w.ropePoints(rope, points);
    ASSERT_TRUE(finite(points));
    EXPECT_LT(distance(points.front(), {0, 10, 0}), 0.01f);
    EXPECT_LT(distance(points.back(), {8, 10, 0}), 0.01f);
    if (c.taut) {
      EXPECT_LT(offLine(points), 0.005f);
      EXPECT_NEAR(w.ropeLength(rope), 8, 0.01f);
    } else {
      // A chain 25 % longer than its span hangs about 2 m deep at the middle; 2 % longer, 0.8 m
      // (a nearly straight chain needs the most pull, so it gives the most: 1.3 %).
      EXPECT_GT(offLine(points), c.rest > 1.1f ? 1.5f : 0.4f);
      EXPECT_NEAR(w.ropeLength(rope), r.restLength, r.restLength * 0.02f);
    }
  }
}

// The winch's rope from a tree to an 8 t truck, wound from its whole length to a tenth of the
// distance at 20 m/s (ten times the winch's 2 m/s), then held there. The far end is the tree
// itself, or a 1 kg hook lying loose in the snow (the winch reeling its hook home).
TEST_F(RopesTest, WinchRopeWoundToATenthStaysFiniteAndPullsTheTruckWithItsCapOnly) {
  constexpr float kTruckMass = 8000, kTension = 500, kSpeed = 20;
  for (bool loose : {false, true}) {
    SCOPED_TRACE(loose ? "loose 1 kg hook" : "tree");
    PhysicsWorld w;
    ColliderDesc ground;
    ground.shape = BoxShape{{200, 0.5f, 200}};
    ground.pose.position = {0, -0.5f, 0};
    w.createCollider(ground);
    BodyDesc tb;
    tb.position = {0, 1, 0};
    tb.mass = kTruckMass;
    BodyId truck = w.createBody(tb);
    ColliderDesc box;
    box.shape = BoxShape{{1.25f, 1, 3}};
    w.createCollider(box, truck);
    BodyId hook;
    Vec3 tree{0, 1.5f, 20};
    if (loose) {
      BodyDesc hb;
      hb.position = {0, 0.1f, 18};
      hb.mass = 1;
      hook = w.createBody(hb);
      ColliderDesc ball;
      ball.shape = SphereShape{0.1f};
      w.createCollider(ball, hook);
      tree = hb.position;
    }
    for (int i = 0; i < 25; ++i) w.step(kStep);  // settled on the ground
    Vec3 pinLocal{0, 0.5f, 3};
    Vec3 start = w.position(truck) + pinLocal;
    float span = distance(start, tree);
    RopeDesc r;
    r.path = {start, tree};
    r.maxTension = kTension;
    r.start = RopePin::onBody(truck, pinLocal);
    r.end = loose ? RopePin::onBody(hook, {}) : RopePin::world(tree);
    RopeId rope = w.createRope(r);
    ASSERT_TRUE(rope);
    std::vector<Vec3> points, before;
    w.ropePoints(rope, before);
    float rest = span, worstPull = 0, worstEnergy = 0;
    for (int i = 0; i < 250; ++i) {
      rest = std::max(0.1f * span, rest - kSpeed * kStep);
      w.setRopeRestLength(rope, rest);
      w.step(kStep);
      w.ropePoints(rope, points);
      ASSERT_TRUE(finite(points)) << "step " << i;
      worstPull = std::max(worstPull, w.ropeForce(rope, 0).length());
      // Kinetic energy of everything that moves: truck, hook and the rope's points.
      float energy = 0.5f * kTruckMass * w.linearVelocity(truck).lengthSquared();
      if (loose) energy += 0.5f * w.linearVelocity(hook).lengthSquared();
      for (std::size_t k = 0; k < points.size(); ++k)
        energy +=
            0.5f * (r.mass / static_cast<float>(points.size())) * ((points[k] - before[k]) / kStep).lengthSquared();
      worstEnergy = std::max(worstEnergy, energy);
      before = points;
    }
    // The rope pulls the truck with its cap, never the jerk of the whole winding.
    EXPECT_LT(worstPull / kTruckMass, 0.07f);
    EXPECT_GT(worstPull, kTension * 0.9f);
    // At most what the cap could do over the span.
    EXPECT_LT(worstEnergy, kTension * span);
    EXPECT_TRUE(w.warnings().empty()) << w.warnings().front();
    if (loose) {
      // Hauled to the truck and held there by the rope.
      EXPECT_LT(distance(w.position(hook), w.position(truck) + pinLocal), 0.1f * span + 0.2f);
    } else {
      EXPECT_LT(offLine(points), 0.005f);
    }
  }
}

TEST_F(RopesTest, BodyGoingLetsGoOfItsEndAndTheRopeFallsFree) {
  BodyId crate = addBox({6, 10, 0}, {0.3f, 0.3f, 0.3f}, 20);
  RopeDesc r;
  r.path = {{0, 10, 0}, {6, 10, 0}};
  r.start = RopePin::world({0, 10, 0});
  r.end = RopePin::onBody(crate, {});
  RopeId rope = world.createRope(r);
  runSeconds(1);
  EXPECT_LT(world.position(crate).y, 9);  // swung down on the rope
  EXPECT_NEAR(distance(world.position(crate), {0, 10, 0}), 6, 0.1f);
  world.destroyBody(crate);
  EXPECT_EQ(world.ropePin(rope, 1).kind, RopePin::Kind::Free);
  runSeconds(2);
  std::vector<Vec3> points;
  world.ropePoints(rope, points);
  ASSERT_TRUE(finite(points));
  // It swings from its pin, no longer held out at the crate.
  EXPECT_LT(points.back().y, 8);
  EXPECT_LT(distance(points.back(), {0, 10, 0}), 6.1f);
  EXPECT_TRUE(world.warnings().empty());
}

}  // namespace
}  // namespace snow::test
