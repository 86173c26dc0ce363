/*
 * Checks rigid body behaviour by building a small scene, stepping the world and comparing
 * positions, speeds and angles with values worked out by hand. The fixture supplies the world and
 * the helpers addGround, addBox and runSeconds, and each test gets a fresh instance, so settings
 * such as gravity or the layer matrix do not leak between tests. Changes to bodies and colliders
 * are made between steps, and most show their effect after the next ones. The determinism test
 * stands apart: it builds two worlds of its own and compares them bit for bit.
 */
#include "physics_test_fixture.h"

namespace snow::test {
namespace {

using BodiesTest = PhysicsTest;

TEST_F(BodiesTest, FallsUnderGravityThenRestsOnTheGround) {
  addGround();
  // The second argument holds half extents, so this is a 1 m cube whose centre sits at y = 0.5
  // once it rests on the ground.
  BodyId box = addBox({0, 10, 0}, {0.5f, 0.5f, 0.5f}, 10);
  runSeconds(0.5f);
  // Free fall: v = g t, y = y0 - g t^2 / 2 (give or take the integrator's half step).
  EXPECT_NEAR(world.linearVelocity(box).y, -9.81f * 0.5f, 0.05f);
  // The 0.25 is t squared for t = 0.5, giving 10 - 1.226 = 8.774.
  EXPECT_NEAR(world.position(box).y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
  runSeconds(3);
  EXPECT_NEAR(world.position(box).y, 0.5f, 0.02f);
  EXPECT_LT(world.linearVelocity(box).length(), 0.05f);
  EXPECT_LT(angleDeg(world.rotation(box), Quat{}), 1.0f);
}

TEST_F(BodiesTest, GravityCanBeTurnedOffPerBodyAndChangedForTheWorld) {
  BodyId floating = addBox({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1);
  BodyId falling = addBox({5, 5, 0}, {0.5f, 0.5f, 0.5f}, 1);
  world.setUseGravity(floating, false);
  world.setGravity({2, 0, 0});
  runSeconds(1);
  EXPECT_NEAR(world.position(floating).x, 0, 1e-4f);
  EXPECT_NEAR(world.position(floating).y, 5, 1e-4f);
  EXPECT_NEAR(world.linearVelocity(falling).x, 2, 0.01f);
  // The new gravity replaces the default instead of adding to it, so a body that still feels
  // gravity gains 2 m/s along x and keeps its height.
  EXPECT_NEAR(world.position(falling).y, 5, 1e-4f);
  EXPECT_EQ(world.gravity(), Vec3(2, 0, 0));
}

struct FreezeCase {
  const char* name;
  AxisLock lock;
  Vec3 angularImpulse;
  bool expectSpin;
};

class FrozenRotationTest : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// Pushes a weightless box about several axes and reads the spin back. A locked axis must read
// exactly 0, not merely close to it, because even a tiny remainder would build up into a visible
// turn.
TEST_P(FrozenRotationTest, LockedAxesDoNotTurn) {
  const FreezeCase& c = GetParam();
  world.setGravity({});
  BodyId box = addBox({0, 0, 0}, {0.5f, 0.5f, 1.0f}, 10);
  world.setFrozenRotation(box, c.lock);
  world.addAngularImpulse(box, c.angularImpulse);
  // An off-centre push as well: it would add spin about the other axes.
  world.addImpulseAtPoint(box, {0, 5, 0}, {0.3f, 0, 0.8f});
  runSeconds(1);
  Vec3 w = world.angularVelocity(box);
  if (c.lock.x) {
    EXPECT_EQ(w.x, 0);
  }
  if (c.lock.y) {
    EXPECT_EQ(w.y, 0);
  }
  if (c.lock.z) {
    EXPECT_EQ(w.z, 0);
  }
  if (c.expectSpin) {
    EXPECT_GT(angleDeg(world.rotation(box), Quat{}), 5.0f);
  } else {
    EXPECT_LT(angleDeg(world.rotation(box), Quat{}), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Axes, FrozenRotationTest,
                         ::testing::Values(FreezeCase{"All", AxisLock::all(), {3, 3, 3}, false},
                                           FreezeCase{"YOnlyTorqueAboutY", {false, true, false}, {0, 3, 0}, true},
                                           FreezeCase{"XAndZ", {true, false, true}, {3, 3, 3}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodiesTest, CentreOfMassIsThePivot) {
  world.setGravity({});
  BodyId box = addBox({0, 0, 0}, {2, 0.5f, 0.5f}, 100);
  world.setCenterOfMass(box, {1.5f, 0, 0});
  // Moving the centre of mass leaves the body where it is.
  EXPECT_NEAR(world.position(box).x, 0, 1e-5f);
  EXPECT_NEAR(world.worldCenterOfMass(box).x, 1.5f, 1e-5f);
  // At 2 rad/s for one second the origin travels an arc of radius 1.5 and ends about 2 * 1.5 *
  // sin(1) = 2.5 m from its start, well over the 1 m asked for below.
  world.setAngularVelocity(box, {0, 2, 0});
  runSeconds(1.0f);
  // It spins about the new centre: that stays, the origin swings around it.
  EXPECT_NEAR(distance(world.worldCenterOfMass(box), {1.5f, 0, 0}), 0, 1e-3f);
  EXPECT_NEAR(distance(world.position(box), {1.5f, 0, 0}), 1.5f, 1e-3f);
  EXPECT_GT(distance(world.position(box), {0, 0, 0}), 1.0f);
}

TEST_F(BodiesTest, ALoadShiftedPastTheSupportTipsTheBody) {
  // A plank balanced on a narrow post; moving its centre of mass towards +x tips it that way.
  addGround();
  ColliderDesc post;
  post.shape = BoxShape{{0.1f, 0.5f, 0.5f}};
  post.pose.position = {0, 0.5f, 0};
  world.createCollider(post);
  // The post's top is at y = 1 and the plank is 0.1 thick either side of its centre, so at 1.1 it
  // starts in contact and does not drop.
  BodyId plank = addBox({0, 1.1f, 0}, {2, 0.1f, 0.4f}, 50);
  runSeconds(0.5f);
  EXPECT_LT(angleDeg(world.rotation(plank), Quat{}), 1.0f);
  // The post reaches only 0.1 m either side of x = 0, so a centre of mass at 1.2 lies far outside
  // the support and gravity turns the plank over the edge.
  world.setCenterOfMass(plank, {1.2f, 0, 0});
  runSeconds(1.5f);
  Vec3 right = world.position(plank) + world.rotation(plank) * Vec3{2, 0, 0};
  Vec3 left = world.position(plank) + world.rotation(plank) * Vec3{-2, 0, 0};
  EXPECT_LT(right.y, 0.3f);
  EXPECT_GT(left.y, right.y + 1.0f);
}

TEST_F(BodiesTest, AutomaticCentreOfMassFollowsTheColliders) {
  BodyDesc d;
  d.position = {10, 5, 0};
  d.automaticCenterOfMass = true;
  d.useGravity = false;
  BodyId body = world.createBody(d);
  ColliderDesc small, big;
  small.shape = BoxShape{{0.5f, 0.5f, 0.5f}};  // 1 m³ at the origin
  big.shape = BoxShape{{1, 1, 1.5f}};          // 12 m³ at x = 4
  big.pose.position = {4, 0, 0};
  world.createCollider(small, body);
  ColliderId bigId = world.createCollider(big, body);
  // The centre is weighted by volume: (1 * 0 + 12 * 4) / 13 = 3.69, in the body's own space and
  // not the world's.
  EXPECT_NEAR(world.centerOfMass(body).x, 4.0f * 12 / 13, 1e-4f);
  EXPECT_NEAR(world.position(body).x, 10, 1e-5f);  // the origin stays put
  world.destroyCollider(bigId);
  EXPECT_NEAR(world.centerOfMass(body).x, 0, 1e-5f);
  // Setting a centre by hand switches the automatic mode off, so adding the big collider again
  // must leave the chosen value alone.
  world.setCenterOfMass(body, {0, -1, 0});
  EXPECT_FALSE(world.usesAutomaticCenterOfMass(body));
  world.createCollider(big, body);
  EXPECT_EQ(world.centerOfMass(body), Vec3(0, -1, 0));
}

TEST_F(BodiesTest, MassAndShapeGiveTheInertia) {
  BodyId box = addBox({0, 0, 0}, {1, 0.5f, 2}, 12);
  Vec3 i = world.inertia(box);
  // Solid box: m (b^2 + c^2) / 12 with full side lengths 2, 1, 4.
  EXPECT_NEAR(i.x, 12.0f * (1 + 16) / 12, 1e-3f);
  EXPECT_NEAR(i.y, 12.0f * (4 + 16) / 12, 1e-3f);
  EXPECT_NEAR(i.z, 12.0f * (4 + 1) / 12, 1e-3f);
  world.setMass(box, 24);
  // Inertia is proportional to mass, so a new mass has to rescale it without the colliders being
  // touched.
  EXPECT_NEAR(world.inertia(box).x, 2 * i.x, 1e-3f);
}

TEST_F(BodiesTest, KinematicBodyPushesAndIsNotPushed) {
  addGround();
  BodyDesc d;
  d.type = BodyType::Kinematic;
  d.position = {0, 0.5f, 0};
  BodyId pusher = world.createBody(d);
  ColliderDesc c;
  c.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
  world.createCollider(c, pusher);
  // The crate's near face is at x = 1.1 and the pusher's front at 0.5, so the pusher covers 0.6 m
  // before they touch.
  BodyId crate = addBox({1.6f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 20);
  runSeconds(0.2f);
  for (int i = 1; i <= 100; ++i) {
    // The target is set before each step because the step carries the body there, 0.02 m at a
    // time. That gives the pusher a speed it can pass on to the crate.
    world.moveKinematic(pusher, {i * 0.02f, 0.5f, 0}, Quat{});
    world.step(kStep);
  }
  EXPECT_NEAR(world.position(pusher).x, 2.0f, 1e-4f);
  // The pusher's front ends at 2.5, which puts the crate's centre near 3.0; the bound leaves 0.1
  // for contact softness.
  EXPECT_GT(world.position(crate).x, 2.9f);
}

TEST_F(BodiesTest, SwitchingKinematicHoldsThenReleasesABody) {
  addGround();
  BodyId box = addBox({0, 3, 0}, {0.5f, 0.5f, 0.5f}, 10);
  world.setKinematic(box, true);
  runSeconds(1);
  EXPECT_NEAR(world.position(box).y, 3, 1e-5f);
  EXPECT_TRUE(world.isKinematic(box));
  world.setKinematic(box, false);
  runSeconds(2);
  EXPECT_NEAR(world.position(box).y, 0.5f, 0.02f);
  // The mass given at creation has to survive the time spent as a kinematic body.
  EXPECT_NEAR(world.mass(box), 10, 1e-6f);
}

TEST_F(BodiesTest, ASlowlyGlidingCrateDoesNotFallAsleepMidGlide) {
  ColliderId ice = addGround(0);
  BodyId crate = addBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 50);
  world.setFriction(ice, 0);
  runSeconds(0.5f);
  // addBox returns the body and not its collider, so a ray straight down finds it. The ray also
  // meets the ice, hence the filter by body.
  for (const auto& hit : world.raycastAll({0, 5, 0}, {0, -1, 0}, 10))
    if (hit.body == crate) world.setFriction(hit.collider, 0);
  world.setLinearVelocity(crate, {0.5f, 0, 0});
  runSeconds(4);
  // Without friction 0.5 m/s for 4 s covers 2 m; falling asleep on the way would leave the crate
  // short of that.
  EXPECT_NEAR(world.position(crate).x, 2.0f, 0.05f);
  EXPECT_FALSE(world.isSleeping(crate));
  world.setLinearVelocity(crate, {});
  runSeconds(3);
  EXPECT_TRUE(world.isSleeping(crate));
}

TEST_F(BodiesTest, TakingAwayWhatASleepingCrateStandsOnDropsIt) {
  addGround();
  ColliderDesc shelf;
  shelf.shape = BoxShape{{1, 0.1f, 1}};
  shelf.pose.position = {0, 2, 0};
  ColliderId shelfId = world.createCollider(shelf);
  // The shelf's top is at y = 2.1, so a centre at 2.6 rests on it from the start.
  BodyId crate = addBox({0, 2.6f, 0}, {0.5f, 0.5f, 0.5f}, 20);
  runSeconds(4);
  ASSERT_TRUE(world.isSleeping(crate));
  // A sleeping body is not simulated, so removing its support has to wake it; otherwise it would
  // hang at 2.6.
  world.destroyCollider(shelfId);
  runSeconds(1.5f);
  EXPECT_NEAR(world.position(crate).y, 0.5f, 0.02f);
}

TEST_F(BodiesTest, DampingDecaysSpeedExponentially) {
  world.setGravity({});
  BodyId box = addBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
  world.setDamping(box, 0.5f, 0);
  world.setLinearVelocity(box, {10, 0, 0});
  runSeconds(2);
  // The expected value is 10 * e^-1, about 3.68.
  EXPECT_NEAR(world.linearVelocity(box).x, 10 * std::exp(-0.5f * 2), 0.05f);
}

TEST_F(BodiesTest, LayerMatrixDecidesWhatCollides) {
  addGround(0.6f, 200, 2);
  BodyId solid = addBox({0, 2, 0}, {0.5f, 0.5f, 0.5f}, 1, 1);
  BodyId ghost = addBox({3, 2, 0}, {0.5f, 0.5f, 0.5f}, 1, 4);
  // The pair is set as (4, 2) and read back as (2, 4), since the matrix has to be symmetric.
  world.setLayersCollide(4, 2, false);
  EXPECT_FALSE(world.layersCollide(2, 4));
  EXPECT_TRUE(world.layersCollide(1, 2));
  runSeconds(2);
  EXPECT_NEAR(world.position(solid).y, 0.5f, 0.02f);
  // Two seconds of free fall cover nearly 20 m, so the ghost is far below the ground slab by now.
  EXPECT_LT(world.position(ghost).y, -5.0f);
}

TEST_F(BodiesTest, LayersApplyToEachColliderOfABody) {
  // One body, two feet on different layers; only one foot's layer meets the ground.
  addGround(0.6f, 200, 2);
  world.setLayersCollide(3, 2, false);
  BodyDesc d;
  d.position = {0, 2, 0};
  d.mass = 10;
  BodyId body = world.createBody(d);
  ColliderDesc foot;
  foot.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
  foot.pose.position = {-2, 0, 0};
  foot.layer = 1;
  world.createCollider(foot, body);
  foot.pose.position = {2, -1, 0};  // lower, but passes through the ground
  foot.layer = 3;
  world.createCollider(foot, body);
  // Standing on a single foot 2 m off centre would tip the body over, so rotation is locked to
  // leave height as the only question.
  world.setFrozenRotation(body, AxisLock::all());
  runSeconds(2);
  // The foot on layer 1 carries the body at 0.5. If the lower foot met the ground too, the body
  // would stop at 1.5.
  EXPECT_NEAR(world.position(body).y, 0.5f, 0.03f);
}

TEST_F(BodiesTest, StaleHandlesAreDetected) {
  BodyId a = addBox({0, 0, 0}, {1, 1, 1}, 1);
  world.destroyBody(a);
  EXPECT_FALSE(world.isValid(a));
  BodyId b = addBox({0, 0, 0}, {1, 1, 1}, 1);
  EXPECT_EQ(b.index, a.index);  // the slot is reused...
  EXPECT_NE(b, a);              // ...under a new generation
  // Writes through the old handle while another body occupies its slot: the generation mismatch
  // must stop the write from reaching b and leave one warning.
  world.setLinearVelocity(a, {1, 0, 0});
  EXPECT_EQ(world.linearVelocity(b), Vec3{});
  ASSERT_EQ(world.warnings().size(), 1u);
  EXPECT_NE(world.warnings()[0].find("no such body"), std::string::npos);
}

TEST_F(BodiesTest, DestroyingABodyTakesItsCollidersAlong) {
  BodyId a = addBox({0, 0, 0}, {1, 1, 1}, 1);
  auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  ColliderId c = hit->collider;
  world.destroyBody(a);
  EXPECT_FALSE(world.isValid(c));
  EXPECT_FALSE(world.raycast({0, 5, 0}, {0, -1, 0}, 10));
}

// Same calls in the same order: the same bits, in two worlds side by side.
TEST(PhysicsDeterminism, TwoWorldsGiveIdenticalResults) {
  auto run = [](PhysicsWorld& w) {
    ColliderDesc ground;
    ground.shape = BoxShape{{20, 0.5f, 20}};
    ground.pose.position = {0, -0.5f, 0};
    w.createCollider(ground);
    std::vector<BodyId> ids;
    for (int i = 0; i < 12; ++i) {
      BodyDesc d;
      d.position = {0.05f * static_cast<float>(i % 3), 0.6f + 1.05f * static_cast<float>(i),
                    0.03f * static_cast<float>(i)};
      d.rotation = Quat::angleAxis(7.0f * static_cast<float>(i), {0.3f, 1, 0.2f});
      d.mass = 1 + static_cast<float>(i);
      BodyId b = w.createBody(d);
      ColliderDesc c;
      // Alternates spheres and boxes in a leaning, tilted column, so the run goes through many
      // kinds of contact whose order could affect the result.
      c.shape = i % 2 ? ShapeDesc{BoxShape{{0.5f, 0.5f, 0.5f}}} : ShapeDesc{SphereShape{0.5f}};
      w.createCollider(c, b);
      ids.push_back(b);
    }
    for (int s = 0; s < 300; ++s) w.step(kStep);
    std::vector<float> out;
    for (BodyId b : ids) {
      Vec3 p = w.position(b);
      Quat q = w.rotation(b);
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  PhysicsWorld a, b;
  std::vector<float> ra = run(a);
  std::vector<float> rb = run(b);
  // Vector equality compares the floats exactly, so one differing last bit among the 12 * 7
  // numbers fails the test.
  EXPECT_EQ(ra, rb);
}

}  // namespace
}  // namespace snow::test
