// The chase camera: behind the target at a steady distance, never behind a wall.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

class FollowCameraTest : public EngineFixture {
 protected:
  /// A truck at the origin facing +z (a body of two colliders), a trailer behind it under the
  /// same root, and the camera.
  void SetUp() override {
    EngineFixture::SetUp();
    SceneObject& rig = scene().createObject("Rig");
    SceneObject& body = scene().createObject("Body", &rig);
    body.addComponent<Rigidbody>().isKinematic = true;
    SceneObject& cab = scene().createObject("Cab", &body);
    cab.transform().setLocalPosition({0, 0.5f, 2});
    cab.addComponent<BoxCollider>().size = {2.5f, 3, 3};
    body.addComponent<BoxCollider>().size = {2.5f, 1, 7};
    SceneObject& trailer = scene().createObject("Trailer", &rig);
    trailer.transform().setLocalPosition({0, 0, -8});
    trailer.addComponent<BoxCollider>().size = {2.5f, 3.5f, 9};
    truck = &body.transform();
    SceneObject& cam = scene().createObject("Camera");
    cam.addComponent<Camera>();
    follow = &cam.addComponent<FollowCamera>();
    follow->target = truck;
    follow->distance = 14;
    follow->height = 5;
    runFrames(1);
  }
  SceneObject& wall(float z) {
    SceneObject& w = scene().createObject("Wall");
    w.transform().setPosition({0, 2, z});
    w.addComponent<BoxCollider>().size = {14, 5, 1.5f};
    return w;
  }
  Vec3 camera() const { return follow->transform().position(); }
  float reach() const { return (camera() - truck->position()).length(); }
  /// Nothing but the rig's own colliders lies between the truck and the camera.
  bool clearView() {
    Vec3 from = truck->position(), way = camera() - from;
    PhysicsScene& physics = scene().physics();
    QueryFilter f;
    f.hitTriggers = false;
    for (const RaycastHit& h : physics.world().raycastAll(from, way, way.length(), f)) {
      auto* c = dynamic_cast<Collider*>(physics.componentOf(h.userData));
      if (!c || c->transform().root() != truck->root()) return false;
    }
    return true;
  }
  Transform* truck = nullptr;
  FollowCamera* follow = nullptr;
};

// The camera looks past its own rig along every hit of a ray, nearest first.
TEST_F(FollowCameraTest, ARayReportsEveryColliderOnItsWay) {
  wall(-30);
  runFrames(1);
  QueryFilter f;
  std::vector<float> at;
  for (const RaycastHit& h : scene().physics().world().raycastAll({0, 0, 10}, {0, 0, -1}, 100, f))
    at.push_back(h.point.z);
  ASSERT_EQ(at.size(), 4u);  // cab, body, trailer, wall
  EXPECT_NEAR(at[0], 3.5f, 1e-3f);
  EXPECT_NEAR(at[3], -29.25f, 1e-3f);
}

TEST_F(FollowCameraTest, ItsOwnTrailerDoesNotPullItIn) {
  runFrames(30);
  float full = std::hypot(follow->distance, follow->height);
  EXPECT_NEAR(reach(), full, 1e-3f);
  EXPECT_NEAR(camera().z, -follow->distance, 1e-3f);
}

TEST_F(FollowCameraTest, AWallBehindKeepsItOnTheTrucksSideWithTheTruckInView) {
  for (float z : {-16.0f, -11.0f, -5.0f}) {  // behind the camera's place, behind the trailer, at the tail
    SCOPED_TRACE(z);
    SceneObject& w = wall(z);
    for (int i = 0; i < 240; ++i) {
      runFrames(1);
      ASSERT_TRUE(clearView()) << "frame " << i << ", camera at " << camera().y << " " << camera().z;
      ASSERT_GT(camera().z, z + 0.75f) << "frame " << i;  // never past the wall's face, not even over it
    }
    // It keeps its distance, looking down from high up rather than from inside the rig.
    EXPECT_NEAR(reach(), std::hypot(follow->distance, follow->height), 0.1f);
    Vec3 view = follow->sceneObject().getComponent<Camera>()->worldToViewport(truck->position());
    EXPECT_NEAR(view.x, 0.5f, 1e-3f);
    EXPECT_NEAR(view.y, 0.5f, 1e-3f);
    // Once the wall is gone it eases back out, a little each frame.
    w.setActive(false);
    float before = reach();
    runFrames(1);
    EXPECT_LT(std::fabs(reach() - before), 0.5f);
    runSeconds(6);
    EXPECT_NEAR(camera().z, -follow->distance, 0.05f);
    scene().destroy(w);
  }
}

TEST_F(FollowCameraTest, TheDistanceHoldsWhileTheTargetSpeedsUpOrBacksTowardsIt) {
  runFrames(10);
  for (float speed : {25.0f, -5.0f, 40.0f}) {  // m/s along the truck's heading
    SCOPED_TRACE(speed);
    for (int i = 0; i < 120; ++i) {
      truck->setPosition(truck->position() + Vec3{0, 0, speed / 60});
      runFrames(1);
      EXPECT_NEAR(truck->position().z - camera().z, follow->distance, 1e-2f) << "frame " << i;
    }
  }
}

TEST_F(FollowCameraTest, ItSwingsRoundSmoothlyAtAnyFrameTime) {
  for (float dt : {1.0f / 60, 0.1f, 0.2f, 1.0f / 3}) {
    SCOPED_TRACE(dt);
    follow->snap();
    truck->setRotation(Quat::euler(0, 90, 0));  // a sharp turn: now facing +x
    float last = camera().x;
    for (int i = 0; i < static_cast<int>(4 / dt); ++i) {
      runFrames(1, dt);
      ASSERT_TRUE(camera().isFinite());
      ASSERT_LE(camera().x, last + 1e-3f) << "frame " << i;  // swings one way, never back
      EXPECT_NEAR(reach(), std::hypot(follow->distance, follow->height), 1e-2f);
      last = camera().x;
    }
    EXPECT_NEAR(camera().x, -follow->distance, 0.1f);
    truck->setRotation(Quat::identity());
    follow->snap();
  }
}

}  // namespace
}  // namespace snow::test
