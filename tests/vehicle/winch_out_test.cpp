// The recovery truck on a map: stuck in a snow hole, it is wound out towards the hole's tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/physics/rope.h"
#include "platform/scene.h"
#include "platform/ui/slider.h"
#include "tests/support/game_fixture.h"
#include "vehicle/CranePhysc.h"
#include "vehicle/GrapplingHook.h"
#include "vehicle/HookRay.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

constexpr int kRecovery = 4;
constexpr float kFrame = 1.0f / 60;

TEST(WinchOutTest, TheRecoveryTruckStuckInASnowHoleIsWoundOutTowardsItsTree) {
  auto engine = startGame("Level_0_lightmap_progress", kRecovery);
  ASSERT_TRUE(engine);
  auto frames = [&](float seconds) {
    for (long i = 0; i < std::lround(seconds / kFrame); ++i) engine->runFrame(kFrame);
  };
  frames(0.5f);
  Scene& s = engine->scene();
  SceneObject* hole = s.find("Ground/SnowFields/SnowHole0");
  SceneObject* tree = s.find("Ground/Trees/HoleTree0");
  SceneObject* body = s.find("Vehicle" + std::to_string(kRecovery) + "/Body");
  ASSERT_TRUE(hole && tree && body);
  Rigidbody& truck = *body->getComponent<Rigidbody>();
  VehicleController& car = *body->getComponent<VehicleController>();
  auto& crane = *s.find("GameEngine")->getComponent<CranePhysc>();
  HookRay& ray = *crane._hookray;
  Transform& probe = ray.transform();
  Rope& rope = *crane._grapling->_rope;
  // m of the body's origin above the snow around the hole: -1.2 on its floor.
  auto height = [&] { return hole->transform().inverseTransformPoint(truck.position()).y; };

  truck.setPosition(hole->transform().transformPoint({0, -1.1f, 0}));
  truck.setRotation(hole->transform().rotation());
  frames(2);
  ASSERT_LT(height(), -1.1f);
  // Full gas with every axle driven, forwards and then backwards: it rocks, but stays in.
  car.driveType = DriveType::AllWheel;
  float highest = -9;
  for (int dir : {1, -1}) {
    car.direction = dir;
    for (int i = 0; i < 8 * 60; ++i) {
      car.setThrottle(1);
      engine->runFrame(kFrame);
      highest = std::max(highest, height());
    }
    car.setThrottle(0);
    frames(3);
  }
  EXPECT_LT(highest, -0.4f) << "drove out of the hole";
  car.direction = 0;

  // On foot (the view taken off the sleeping walker): take the hook from the crane, carry it to
  // the tree and hook it on.
  probe.setParent(nullptr);
  probe.setPosition(crane.Origin->transformPoint({1, -0.4f, -1.2f}));
  probe.lookAt(crane._Hook->position());
  frames(0.1f);
  ASSERT_EQ(ray._key, "Wrench");
  crane.GrabHook();
  const Vec3 from = probe.position();
  const Vec3 bark = tree->transform().transformPoint({0, 1.5f, 0});
  const Vec3 to = bark + (from - bark).normalized() * 1.5f;
  for (float t = 0; t <= 1; t += 1.5f * kFrame / distance(from, to)) {  // 1.5 m/s
    probe.setPosition(from + (to - from) * t);
    probe.lookAt(bark);
    engine->runFrame(kFrame);
  }
  frames(0.5f);
  ASSERT_EQ(ray._key, "Tree");
  ASSERT_TRUE(crane.Holding);
  crane.AttachDetach();
  // Back in the cab: the hook is far from the origin, so the rope stays.
  probe.setPosition({0, -40, 0});
  frames(1);
  ASSERT_TRUE(rope.built());

  crane._hookSlider->setValue(1);
  float wound = 0, lockedAt = -1, worstPull = 0;
  bool finite = true;
  std::vector<Vec3> points;
  while (height() < 0 && wound < 20) {
    engine->runFrame(kFrame);
    wound += kFrame;
    if (crane.locked && lockedAt < 0) lockedAt = wound;
    worstPull = std::max(worstPull, rope.pull(0).length());
    rope.drawnPoints(1, points);
    for (Vec3 p : points) finite = finite && p.isFinite();
  }
  std::printf("wound out in %.2f s (locked after %.2f s), the rope's pull at most %.0f N\n", wound, lockedAt,
              worstPull);
  EXPECT_GE(height(), 0) << "still in the hole after " << wound << " s";
  EXPECT_LT(wound, 10);
  EXPECT_GT(lockedAt, 0);
  EXPECT_TRUE(finite);
  EXPECT_LE(worstPull, GrapplingHook::kMaxTension * 1.01f);

  // Let go: the hook is reeled home and stowed on the crane.
  crane._hookSlider->setValue(0);
  crane.ReleaseHook();
  for (int i = 0; i < 60 * 40 && !crane._Hook->isKinematic; ++i) engine->runFrame(kFrame);
  EXPECT_TRUE(crane._Hook->isKinematic);
  EXPECT_EQ(crane._Hook->transform().position(), crane.Origin->position());
  EXPECT_FALSE(rope.built());
  EXPECT_FALSE(engine->log().contains("NullReferenceException"));
}

}  // namespace
}  // namespace snow::test
