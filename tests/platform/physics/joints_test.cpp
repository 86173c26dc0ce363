#include "physics_test_fixture.h"

namespace snow::test {
namespace {

class JointsTest : public PhysicsTest {
 protected:
  // Where a body-space point of `body` is now.
  Vec3 worldPoint(BodyId body, Vec3 local) { return world.position(body) + world.rotation(body) * local; }
};

TEST_F(JointsTest, BallJointKeepsTwoBodiesTogether) {
  // A two-link pendulum hung from the world, swinging from a sideways start.
  BodyId upper = addBox({1, 5, 0}, {1, 0.1f, 0.1f}, 5);
  BodyId lower = addBox({3, 5, 0}, {1, 0.1f, 0.1f}, 5);
  JointDesc hang;
  hang.bodyA = upper;
  hang.anchor = {0, 5, 0};
  ASSERT_TRUE(world.createJoint(hang));
  JointDesc link;
  link.bodyA = upper;
  link.bodyB = lower;
  link.anchor = {2, 5, 0};
  ASSERT_TRUE(world.createJoint(link));
  float worst = 0;
  for (int i = 0; i < 250; ++i) {
    world.step(kStep);
    worst = std::max(worst, distance(worldPoint(upper, {1, 0, 0}), worldPoint(lower, {-1, 0, 0})));
    worst = std::max(worst, distance(worldPoint(upper, {-1, 0, 0}), {0, 5, 0}));
  }
  // Worst moment of a fast whip (over 6 rad/s); a hitch sees far less.
  EXPECT_LT(worst, 0.04f);
  EXPECT_LT(world.position(lower).y, 4.0f);  // it did swing down
}

TEST_F(JointsTest, HitchHoldsWhenTheTrailerCentreOfMassMoves) {
  addGround(0.1f);
  BodyId tractor = addBox({0, 1, 0}, {1, 0.5f, 2}, 8000);
  BodyId trailer = addBox({0, 1, -5}, {1, 0.5f, 2.5f}, 4000);
  JointDesc hitch;
  hitch.bodyA = tractor;
  hitch.bodyB = trailer;
  hitch.anchor = {0, 1, -2.25f};
  ASSERT_TRUE(world.createJoint(hitch));
  runSeconds(0.5f);
  world.setCenterOfMass(trailer, {0, 0.3f, -1.5f});  // a load slides to the back
  float worst = 0;
  for (int i = 0; i < 150; ++i) {
    world.addForce(tractor, {0, 0, 60000});
    world.step(kStep);
    worst = std::max(worst, distance(worldPoint(tractor, {0, 0, -2.25f}), worldPoint(trailer, {0, 0, 2.75f})));
  }
  EXPECT_LT(worst, 0.03f);
  EXPECT_GT(world.position(trailer).z, 1.0f);  // it was pulled along
}

TEST_F(JointsTest, HingeSwingsOnlyAboutItsAxisAndWithinItsLimits) {
  world.setGravity({});
  BodyId door = addBox({0.5f, 1, 0}, {0.5f, 1, 0.05f}, 20);
  JointDesc hinge;
  hinge.kind = joint_kind::kHinge;
  hinge.bodyA = door;
  hinge.anchor = {0, 1, 0};
  hinge.axis = {0, 1, 0};
  hinge.useLimits = true;
  hinge.lowerLimit = -45;
  hinge.upperLimit = 45;
  ASSERT_TRUE(world.createJoint(hinge));
  float maxAngle = 0;
  for (int i = 0; i < 150; ++i) {
    world.addForceAtPoint(door, {0, 0, 100}, worldPoint(door, {0.5f, 0, 0}));
    world.step(kStep);
    Quat q = world.rotation(door);
    // Only about Y: the door's up axis stays up.
    EXPECT_GT((q * Vec3::up()).y, 0.999f);
    maxAngle = std::max(maxAngle, angleDeg(q, Quat{}));
    EXPECT_LT(distance(worldPoint(door, {-0.5f, 0, 0}), {0, 1, 0}), 0.02f);
  }
  EXPECT_GT(maxAngle, 40.0f);
  EXPECT_LT(maxAngle, 48.0f);
}

TEST_F(JointsTest, FixedJointHoldsPoseAndDiesWithItsBody) {
  BodyId a = addBox({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 10);
  BodyId b = addBox({1, 5, 0}, {0.5f, 0.5f, 0.5f}, 10);
  JointDesc weld;
  weld.kind = joint_kind::kFixed;
  weld.bodyA = a;
  weld.bodyB = b;
  weld.anchor = {0.5f, 5, 0};
  JointId id = world.createJoint(weld);
  JointDesc hang;
  hang.bodyA = a;
  hang.anchor = {-0.5f, 5.5f, 0};  // hang by one corner so the pair swings and twists
  world.createJoint(hang);
  runSeconds(3);
  EXPECT_NEAR(distance(world.position(a), world.position(b)), 1, 0.02f);
  EXPECT_LT(angleDeg(world.rotation(a), world.rotation(b)), 2.0f);
  world.destroyBody(b);
  EXPECT_FALSE(world.isValid(id));
  runSeconds(0.1f);
  EXPECT_TRUE(world.warnings().empty());
}

}  // namespace
}  // namespace snow::test
