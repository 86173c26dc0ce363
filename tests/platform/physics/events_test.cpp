#include "physics_test_fixture.h"

namespace snow::test {
namespace {

// Records every event of every step, as the engine will when it hands them to components.
class EventsTest : public PhysicsTest {
 protected:
  std::vector<TriggerEvent> triggers;
  std::vector<CollisionEvent> collisions;

  void record(int steps) {
    for (int i = 0; i < steps; ++i) {
      world.step(kStep);
      triggers.insert(triggers.end(), world.triggerEvents().begin(), world.triggerEvents().end());
      collisions.insert(collisions.end(), world.collisionEvents().begin(), world.collisionEvents().end());
    }
  }
  int countTriggers(TriggerEvent::Kind kind) const {
    return static_cast<int>(
        std::count_if(triggers.begin(), triggers.end(), [&](const TriggerEvent& e) { return e.kind == kind; }));
  }
};

ColliderDesc triggerBox(Vec3 at, Vec3 half, uint64_t userData) {
  ColliderDesc d;
  d.shape = BoxShape{half};
  d.pose.position = at;
  d.isTrigger = true;
  d.userData = userData;
  return d;
}

TEST_F(EventsTest, TriggerReportsEntryOnceAndExitOnce) {
  ColliderId zone = world.createCollider(triggerBox({0, 5, 0}, {2, 1, 2}, 500));
  BodyId ball = addBall({0, 10, 0}, 0.3f, 1, 42);
  record(150);                             // falls through the zone and well past it
  EXPECT_LT(world.position(ball).y, -20);  // a trigger stops nothing
  ASSERT_EQ(countTriggers(TriggerEvent::Kind::Enter), 1);
  ASSERT_EQ(countTriggers(TriggerEvent::Kind::Exit), 1);
  const TriggerEvent& enter = triggers.front();
  EXPECT_EQ(enter.kind, TriggerEvent::Kind::Enter);
  EXPECT_EQ(enter.trigger, zone);
  EXPECT_EQ(enter.triggerUserData, 500u);
  EXPECT_EQ(enter.otherBody, ball);
  EXPECT_EQ(enter.otherUserData, 42u);
  EXPECT_TRUE(collisions.empty());
}

TEST_F(EventsTest, BodyRestingInsideATriggerIsEnteredOnlyOnce) {
  addGround();
  world.createCollider(triggerBox({0, 1, 0}, {3, 1, 3}, 1));
  addBox({0, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, 5);
  record(300);  // long enough for the box to fall asleep
  EXPECT_EQ(countTriggers(TriggerEvent::Kind::Enter), 1);
  EXPECT_EQ(countTriggers(TriggerEvent::Kind::Exit), 0);
}

TEST_F(EventsTest, TriggerOnAMovingBodyFindsWhatItSweepsOver) {
  // A truck's detection zone: a trigger child on a kinematic body moved over a parked crate.
  addGround();
  BodyDesc d;
  d.type = BodyType::Kinematic;
  d.position = {-10, 1, 0};
  BodyId truck = world.createBody(d);
  ColliderDesc zone = triggerBox({0, 0, 0}, {1, 1, 1}, 3);
  zone.pose.position = {0, 0, 0};
  ColliderId zoneId = world.createCollider(zone, truck);
  BodyId crate = addBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 5);
  for (int i = 1; i <= 100; ++i) {
    world.moveKinematic(truck, {-10 + 0.2f * i, 1, 0}, Quat{});
    record(1);
  }
  ASSERT_EQ(countTriggers(TriggerEvent::Kind::Enter), 1);
  EXPECT_EQ(triggers.front().trigger, zoneId);
  EXPECT_EQ(triggers.front().triggerBody, truck);
  EXPECT_EQ(triggers.front().otherBody, crate);
  EXPECT_EQ(countTriggers(TriggerEvent::Kind::Exit), 1);
}

TEST_F(EventsTest, TriggerMovedOntoASleepingCrateFindsIt) {
  // A mission marker that hops from waypoint to waypoint.
  addGround();
  ColliderId marker = world.createCollider(triggerBox({-20, 1, 0}, {2, 1, 2}, 7));
  BodyId crate = addBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 20);
  record(200);
  ASSERT_TRUE(world.isSleeping(crate));
  EXPECT_TRUE(triggers.empty());
  world.setLocalPose(marker, {{0, 1, 0}, {}});
  record(3);
  ASSERT_EQ(countTriggers(TriggerEvent::Kind::Enter), 1);
  EXPECT_EQ(triggers.front().otherBody, crate);
  world.setLocalPose(marker, {{20, 1, 0}, {}});
  record(3);
  EXPECT_EQ(countTriggers(TriggerEvent::Kind::Exit), 1);
}

class ImpactSpeedTest : public EventsTest, public ::testing::WithParamInterface<float> {};

TEST_P(ImpactSpeedTest, CollisionBeginCarriesTheImpactSpeed) {
  float dropHeight = GetParam();
  ColliderId ground = addGround();
  float radius = 0.25f;
  BodyId ball = addBall({0, radius + dropHeight, 0}, radius, 2, 8);
  record(250);
  ASSERT_EQ(collisions.size(), 1u) << "resting afterwards must not report new contacts";
  const CollisionEvent& e = collisions.front();
  // The ground was made first, so it is A.
  EXPECT_EQ(e.colliderA, ground);
  EXPECT_EQ(e.bodyB, ball);
  EXPECT_EQ(e.userDataB, 8u);
  EXPECT_NEAR(e.relativeSpeed, std::sqrt(2 * 9.81f * dropHeight), 0.06f * std::sqrt(2 * 9.81f * dropHeight));
  EXPECT_GT(e.relativeVelocity.y, 0);  // A relative to B: the ground comes up at the ball
  ASSERT_GE(e.pointCount, 1);
  // A fast ball is already a little into the ground when the contact is found.
  EXPECT_LT(e.points[0].point.y, 0.01f);
  EXPECT_GT(e.points[0].point.y, -radius);
  EXPECT_NEAR(std::fabs(e.points[0].normal.y), 1, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Heights, ImpactSpeedTest, ::testing::Values(0.5f, 2.0f, 8.0f));

TEST_F(EventsTest, EventsLastUntilTheNextStep) {
  addGround();
  addBall({0, 0.3f, 0}, 0.25f, 1);
  int seen = 0;
  for (int i = 0; i < 50 && !seen; ++i) {
    world.step(kStep);
    seen = static_cast<int>(world.collisionEvents().size());
  }
  ASSERT_EQ(seen, 1);
  EXPECT_EQ(world.collisionEvents().size(), 1u);  // still readable
  world.step(kStep);
  EXPECT_TRUE(world.collisionEvents().empty());
}

}  // namespace
}  // namespace snow::test
