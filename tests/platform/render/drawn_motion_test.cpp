// What moves is drawn between physics steps: 50 Hz physics in a 60 Hz window, bodies and what
// rides on or follows them at even spacing, game logic untouched; a rope drawn as a tube.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/rope.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_list.h"
#include "platform/render/rope_renderer.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

constexpr Vec2 kScreen{1280, 720};
constexpr float kSpeed = 6;  // m/s

class DrawnMotionTest : public test::EngineFixture {
 protected:
  // A floating body at constant speed along x, a box drawn on a child of it, a chase camera.
  void SetUp() override {
    EngineFixture::SetUp();
    SceneObject& cart = scene().createObject("Cart");
    cart.transform().setPosition({0, 5, 0});
    cart.addComponent<BoxCollider>();
    body = &cart.addComponent<Rigidbody>();
    body->useGravity = false;
    body->drag = 0;
    SceneObject& shell = scene().createObject("Shell", &cart);
    shell.transform().setLocalPosition({0, 1, 0});
    auto& r = shell.addComponent<MeshRenderer>();
    r.mesh = cube.get();
    SceneObject& cam = scene().createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    chase = &cam.addComponent<FollowCamera>();
    chase->target = &cart.transform();
    chase->damping = 0;  // snaps every frame: wherever it is drawn, the cart is at the same spot
    runFrames(1);
    body->setVelocity({kSpeed, 0, 0});
  }

  struct Frame {
    float drawnBox, realBox, drawnCamera, cameraHeight;
  };
  Frame frame() {
    runFrames(1);
    RenderList list;
    builder.build(scene(), kScreen, list);
    EXPECT_EQ(list.draws.size(), 1u);
    return {list.draws.empty() ? 0 : list.draws[0].model.translation().x,
            scene().find("Cart/Shell")->transform().position().x, list.camera.position.x, list.camera.position.y};
  }

  Rigidbody* body = nullptr;
  FollowCamera* chase = nullptr;
  RenderListBuilder builder;
  std::unique_ptr<Mesh> cube = Mesh::generate("Cube", SolidShape::Box);
};

TEST_F(DrawnMotionTest, ABodyAtConstantSpeedIsDrawnEvenlySpacedAtSixtyFramesASecond) {
  Frame last = frame();
  float worstBox = 0, worstCamera = 0, realStill = 0;
  const float even = kSpeed / 60;
  for (int i = 0; i < 60; ++i) {
    Frame f = frame();
    worstBox = std::max(worstBox, std::fabs(f.drawnBox - last.drawnBox - even) / even);
    worstCamera = std::max(worstCamera, std::fabs(f.drawnCamera - last.drawnCamera - even) / even);
    if (f.realBox == last.realBox) ++realStill;
    last = f;
  }
  EXPECT_LT(worstBox, 0.05f);
  // The chase camera moves with the cart as it is drawn, so the cart holds still on screen.
  EXPECT_LT(worstCamera, 0.05f);
  // The transforms themselves move by whole steps: one frame in six has none.
  EXPECT_GE(realStill, 9);
}

// A chase camera that eases its height: climbing, the cart and the world behind it hold still
// in the picture whether the camera snaps or swings softly.
TEST_F(DrawnMotionTest, AChaseCameraThatEasesItsHeightHoldsAClimbingBodyStillInThePicture) {
  constexpr float kClimb = 1.5f;  // m/s
  for (float damping : {0.0f, 4.0f, 30.0f}) {
    SCOPED_TRACE(damping);
    chase->damping = damping;
    body->setVelocity({kSpeed, kClimb, 0});
    runSeconds(3);  // the eased height has caught up with the climb
    Frame last = frame();
    float worstX = 0, worstY = 0;
    for (int i = 0; i < 60; ++i) {
      Frame f = frame();
      worstX = std::max(worstX, std::fabs(f.drawnCamera - last.drawnCamera - kSpeed / 60) / (kSpeed / 60));
      worstY = std::max(worstY, std::fabs(f.cameraHeight - last.cameraHeight - kClimb / 60) / (kClimb / 60));
      last = f;
    }
    EXPECT_LT(worstX, 0.05f);
    EXPECT_LT(worstY, 0.05f);
  }
}

TEST_F(DrawnMotionTest, GameLogicReadsTheStepsPosesAndATeleportIsDrawnWhereItLands) {
  runFrames(7);
  // Between steps the drawing trails the body by under a step; the transform is the body's.
  RenderList list;
  builder.build(scene(), kScreen, list);
  float real = scene().find("Cart/Shell")->transform().position().x;
  EXPECT_EQ(body->transform().position(), scene().physics().world().position(body->id()));
  EXPECT_LE(list.draws[0].model.translation().x, real);
  EXPECT_GT(list.draws[0].model.translation().x, real - kSpeed * 0.02f - 1e-4f);
  // Code puts it elsewhere: drawn there at once, not swept across the map.
  body->setPosition({100, 5, 0});
  builder.build(scene(), kScreen, list);
  EXPECT_NEAR(list.draws[0].model.translation().x, 100, 1e-4f);
}

TEST_F(DrawnMotionTest, ARopeIsDrawnAsATubeThroughItsPoints) {
  SceneObject& o = scene().createObject("Cable");
  auto& rope = o.addComponent<Rope>();
  rope.controlPoints = {{0, 10, 0}, {6, 10, 0}};
  SceneObject& post = scene().createObject("Post");
  post.transform().setPosition({0, 10, 0});
  rope.startAnchor = &post.transform();
  auto& tube = o.addComponent<RopeRenderer>();
  tube.radius = 0.05f;
  tube.sides = 6;
  rope.build();
  ASSERT_TRUE(rope.built());
  runSeconds(1);
  RenderList list;
  builder.build(scene(), kScreen, list);
  const DrawItem* drawn = nullptr;
  for (const DrawItem& d : list.draws)
    if (d.mesh == tube.activeMesh()) drawn = &d;
  ASSERT_NE(drawn, nullptr);
  // A ring of six quads per piece between the rope's points, every corner a radius off them.
  std::vector<Vec3> points;
  rope.drawnPoints(engine->time().physicsShare(), points);
  const MeshData& mesh = drawn->mesh->data();
  EXPECT_EQ(mesh.indices.size(), (points.size() - 1) * 6 * 6);
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t s = 0; s < 7; ++s)
      EXPECT_NEAR(distance(drawn->model.transformPoint(mesh.vertices[i * 7 + s].position), points[i]), 0.05f, 1e-4f);
  // It hangs from the post: its free end swings below it.
  EXPECT_LT(points.back().y, 9);
  rope.clear();
  runFrames(1);
  builder.build(scene(), kScreen, list);
  for (const DrawItem& d : list.draws) EXPECT_NE(d.mesh, tube.activeMesh());
}

}  // namespace
}  // namespace snow
