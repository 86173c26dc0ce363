/*
 * Walks a capsule character over a ground slab and checks where it ends up against slopes, walls,
 * ledges, crates and edges. A test adds its obstacles, calls spawn, then walk, which makes one
 * moveCharacter and one world step per tick and keeps its own falling speed. The walker handle is
 * shared through the fixture, so spawn has to come before walk or a position query. The last test
 * moves the character directly and looks at it from outside, through a ray and a trigger.
 */
#include "physics_test_fixture.h"

namespace snow::test {
namespace {

class CharacterTest : public PhysicsTest {
 protected:
  CharacterId walker;
  void SetUp() override { addGround(); }
  void spawn(Vec3 at) {
    CharacterDesc d;
    d.position = at;
    d.userData = 5;
    walker = world.createCharacter(d);
    // A failed ASSERT leaves spawn only; the calling test carries on.
    ASSERT_TRUE(walker);
  }
  // Walks as a game would: a speed along the ground plus gravity, one move per step.
  CharacterCollisions walk(Vec3 velocity, float seconds) {
    CharacterCollisions last;
    float fall = 0;
    // Rounds because the division can land just under a whole number, and truncating would then
    // lose a step.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) {
      // On the ground a small constant speed keeps the character pressed down, so it stays
      // grounded and follows slopes. In the air the speed builds up under gravity.
      fall = world.isGrounded(walker) ? 0.5f : fall + 9.81f * kStep;
      last = world.moveCharacter(walker, velocity * kStep - Vec3::up() * (fall * kStep));
      world.step(kStep);
    }
    return last;
  }
  ColliderId addBlock(Vec3 center, Vec3 half, Quat rotation = {}) {
    ColliderDesc d;
    d.shape = BoxShape{half};
    d.pose = {center, rotation};
    return world.createCollider(d);
  }
};

TEST_F(CharacterTest, StandsOnTheGround) {
  spawn({0, 1.5f, 0});
  walk({}, 1);
  EXPECT_TRUE(world.isGrounded(walker));
  EXPECT_NEAR(world.characterPosition(walker).y, 1.0f, 0.03f);
}

TEST_F(CharacterTest, WalksUpAGentleSlope) {
  // A 15° ramp rising along +x from x = 2.
  float angle = 15;
  Quat tilt = Quat::angleAxis(angle, Vec3::forward());
  float len = 20;
  Vec3 foot{2, 0, 0};
  // Shifts the slab by half its length and down by half its thickness in its own tilted frame,
  // which puts the lower edge of its top surface exactly at foot.
  Vec3 center = foot + tilt * Vec3{len / 2, -0.25f, 0};
  addBlock(center, {len / 2, 0.25f, 3}, tilt);
  spawn({0, 1.05f, 0});
  walk({2, 0, 0}, 6);  // 12 m along
  Vec3 p = world.characterPosition(walker);
  EXPECT_GT(p.x, 10.0f);
  float surface = (p.x - 2) * std::tan(angle * kDeg2Rad);
  EXPECT_NEAR(p.y - 1.0f, surface, 0.1f);
  EXPECT_TRUE(world.isGrounded(walker));
}

TEST_F(CharacterTest, IsBlockedByAWallAndSlidesAlongIt) {
  addBlock({3, 1.5f, 0}, {0.5f, 1.5f, 10});  // its face at x = 2.5
  spawn({0, 1.05f, 0});
  CharacterCollisions c = walk({2, 0, 0}, 3);
  EXPECT_TRUE(c.sides);
  // The character's side is 0.4 from its centre, so it stops at x = 2.1.
  EXPECT_NEAR(world.characterPosition(walker).x, 2.5f - 0.4f, 0.03f);
  // Walking diagonally into it keeps the along-the-wall part.
  walk({2, 0, 2}, 1);
  EXPECT_NEAR(world.characterPosition(walker).x, 2.1f, 0.03f);
  EXPECT_GT(world.characterPosition(walker).z, 1.8f);
}

struct LedgeCase {
  const char* name;
  float height;
  bool climbs;
};

class LedgeTest : public CharacterTest, public ::testing::WithParamInterface<LedgeCase> {};

TEST_P(LedgeTest, StepsOntoLowLedgesOnly) {
  // Half the height is both the centre and the half extent, so the block stands on the ground. It
  // spans x = 3 to 7, and the 6 m walk ends on top of it if the ledge is climbed.
  addBlock({5, GetParam().height / 2, 0}, {2, GetParam().height / 2, 2});
  spawn({0, 1.05f, 0});
  walk({2, 0, 0}, 3);
  float x = world.characterPosition(walker).x;
  if (GetParam().climbs) {
    EXPECT_GT(x, 4.0f);
    EXPECT_NEAR(world.characterPosition(walker).y, 1 + GetParam().height, 0.05f);
  } else {
    // A blocked character stops at 3 - 0.4 = 2.6.
    EXPECT_LT(x, 2.7f);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, LedgeTest,
                         ::testing::Values(LedgeCase{"Kerb", 0.2f, true}, LedgeCase{"Wall", 0.8f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, IsBlockedByABodyAndFallsOffEdges) {
  BodyId crate = addBox({3, 1, 0}, {1, 1, 1}, 500);
  spawn({0, 1.05f, 0});
  walk({2, 0, 0}, 2);
  // The crate's face is at x = 2, so contact comes at 1.6. At 500 kg the crate should hardly move.
  EXPECT_LT(world.characterPosition(walker).x, 1.65f);
  world.destroyBody(crate);
  // Over the edge of the ground slab (it ends at x = 200).
  world.setCharacterPosition(walker, {199, 1.05f, 0});
  walk({2, 0, 0}, 1.5f);
  EXPECT_FALSE(world.isGrounded(walker));
  EXPECT_LT(world.characterPosition(walker).y, 0);
}

TEST_F(CharacterTest, RaysHitTheCapsuleAndTriggersSeeIt) {
  ColliderDesc zone;
  zone.shape = BoxShape{{1, 1, 1}};
  zone.pose.position = {4, 1, 0};
  zone.isTrigger = true;
  ColliderId zoneId = world.createCollider(zone);
  spawn({0, 1.05f, 0});
  auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, world.characterBody(walker));
  EXPECT_EQ(hit->userData, 5u);
  int entries = 0;
  for (int i = 0; i < 150; ++i) {
    // 150 moves of 0.04 m cover 6 m, right through the zone from x = 3 to 5 and out again.
    world.moveCharacter(walker, {0.04f, -0.01f, 0});
    world.step(kStep);
    // Read after each step, since the next one replaces the events.
    for (const TriggerEvent& e : world.triggerEvents())
      if (e.kind == TriggerEvent::Kind::Enter && e.trigger == zoneId && e.otherBody == world.characterBody(walker))
        ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace snow::test
