#pragma once
// A world stepped at the engine's fixed step, with a few builders the tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/physics_world.h"

namespace snow::test {

constexpr float kStep = 0.02f;

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsWorld world;

  void runSteps(int n) {
    for (int i = 0; i < n; ++i) world.step(kStep);
  }
  void runSeconds(float seconds) { runSteps(static_cast<int>(std::lround(seconds / kStep))); }

  /// A static slab whose top face is at y = 0.
  ColliderId addGround(float friction = 0.6f, float halfSize = 200.0f, int layer = 0) {
    ColliderDesc c;
    c.shape = BoxShape{{halfSize, 0.5f, halfSize}};
    c.pose.position = {0, -0.5f, 0};
    c.friction = friction;
    c.layer = layer;
    return world.createCollider(c);
  }

  BodyId addBox(Vec3 position, Vec3 halfExtents, float mass, int layer = 0, uint64_t userData = 0) {
    BodyDesc b;
    b.position = position;
    b.mass = mass;
    b.userData = userData;
    BodyId id = world.createBody(b);
    ColliderDesc c;
    c.shape = BoxShape{halfExtents};
    c.layer = layer;
    c.userData = userData;
    world.createCollider(c, id);
    return id;
  }

  BodyId addBall(Vec3 position, float radius, float mass, uint64_t userData = 0) {
    BodyDesc b;
    b.position = position;
    b.mass = mass;
    b.userData = userData;
    BodyId id = world.createBody(b);
    ColliderDesc c;
    c.shape = SphereShape{radius};
    c.userData = userData;
    world.createCollider(c, id);
    return id;
  }
};

/// Angle in degrees between two rotations (without math.cpp's helpers: plain arithmetic).
inline float angleDeg(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(1.0f, d)) * kRad2Deg;
}

}  // namespace snow::test
