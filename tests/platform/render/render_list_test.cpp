// The render list as components fill it, built without any window.
#include "platform/render/render_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/device_info.h"
#include "platform/render/camera.h"
#include "platform/render/height_fog.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/reflection_probe.h"
#include "platform/render/render_environment.h"
#include "platform/render/render_world.h"
#include "platform/render/shape_renderer.h"
#include "platform/ui/graphics.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

// Builds render lists from small scenes set up in code and checks which draws, lights, particles
// and interface items come out, and in what order. Most tests place objects through the fixture's
// helpers, run frames where components need time to act, then take a list and look up a draw by
// its position. A list is a snapshot, so a test that changes the scene builds again before it
// checks. The particle comparison runs engines of its own, so that it can repeat a whole run with
// and without drawing. The screen size below is shared by every build, and the interface tests
// copy it to the device so that layout and list agree.
constexpr Vec2 kScreen{1280, 720};

/// Whitens its object as snow falls, the way a game component drives a material.
class SnowFall : public Component {
 public:
  float rate = 0.5f;  // per second
  void onFrame() override {
    auto* r = sceneObject().getComponent<MeshRenderer>();
    // Going through material() rather than sharedMaterial gives this object a copy of its own, so
    // others painted with the same material stay as they are.
    Material& m = r->material();
    // Adds rate times the frame time, so the speed doesn't depend on the frame rate: 60 frames of
    // 1/60 s at 0.5 give 0.5. The value stops at 1, reached after 2 s.
    m.setFloat("_Snow", std::min(1.0f, m.getFloat("_Snow") + rate * time().deltaTime()));
  }
};

// Owns the mesh and material that the test objects borrow by pointer. They belong to the fixture
// and not to the scene, so they stay valid when a test destroys its objects or restarts the
// engine.
class RenderListTest : public test::EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { r.add<SnowFall>("SnowFall"); }

  // Fills a new list on each call and returns it by value, so a list taken earlier keeps its
  // contents. The builder itself is kept from one build to the next within a test.
  RenderList build(RenderListOptions options = {}) {
    RenderList list;
    builder.build(scene(), kScreen, list, options);
    return list;
  }

  // Objects given the same material share it until one asks for its own copy. The renderer comes
  // back so that a test can still scale, disable or strip the object before building.
  MeshRenderer& meshObject(const std::string& name, Vec3 at, Material* material) {
    SceneObject& o = scene().createObject(name);
    o.transform().setPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = cube.get();
    r.sharedMaterial = material;
    return r;
  }

  Camera& camera(Vec3 at, Vec3 lookAt) {
    SceneObject& o = scene().createObject("Main Camera");
    o.tag = "MainCamera";
    o.transform().setPosition(at);
    // The position has to be set first: the rotation that faces a point depends on where the
    // object stands.
    o.transform().lookAt(lookAt);
    return o.addComponent<Camera>();
  }

  RenderListBuilder builder;
  std::unique_ptr<Mesh> cube = Mesh::generate("Cube", SolidShape::Box);
  Material paint{"Paint"};
};

// Returns the first draw within 1 mm of the place, or null if there is none, so objects a test
// wants to tell apart need places of their own. The pointer leads into the list's own storage and
// must be looked up again after the list is rebuilt.
const DrawItem* itemAt(const RenderList& list, Vec3 at) {
  for (const DrawItem& d : list.draws)
    if ((d.model.translation() - at).length() < 1e-3f) return &d;
  return nullptr;
}

// Two objects start from one shared material and only one of them carries SnowFall, so a write
// that leaked into the shared material would show on the second object and on paint itself.
TEST_F(RenderListTest, AMaterialFloatSetByCodeReachesTheListOnThatObjectOnly) {
  paint.setColor({0.8f, 0.1f, 0.1f, 1});
  MeshRenderer& snowy = meshObject("Snowy", {0, 0, 5}, &paint);
  meshObject("Clean", {3, 0, 5}, &paint);
  snowy.sceneObject().addComponent<SnowFall>();
  runFrames(60);  // 1 s at 0.5 a second

  RenderList list = build();
  const DrawItem* a = itemAt(list, {0, 0, 5});
  const DrawItem* b = itemAt(list, {3, 0, 5});
  ASSERT_TRUE(a && b);
  // One frame adds about 0.008, so the tolerance allows for roughly two frames more or less.
  EXPECT_NEAR(a->material->getFloat("_Snow"), 0.5f, 0.02f);
  // The object's own copy keeps the shared colour; the shared material is untouched.
  EXPECT_EQ(a->material->color(), paint.color());
  EXPECT_NE(a->material, &paint);
  EXPECT_EQ(b->material, &paint);
  EXPECT_EQ(paint.getFloat("_Snow"), 0);
}

TEST_F(RenderListTest, DrawsWhatIsActiveNearestFirstAndLeavesOutWhatIsNot) {
  camera({0, 0, 0}, {0, 0, 1});
  // Created out of order on purpose: creation order would put the object at 40 m first.
  meshObject("Far", {0, 0, 40}, &paint);
  meshObject("Near", {0, 0, 4}, &paint);
  meshObject("Middle", {0, 0, 15}, &paint);
  // This object and the next two stand at 8, 9 and 10 m, between the near and the middle one. If
  // any of them slipped in, both the count and the indices checked below would be off.
  meshObject("Off", {0, 0, 8}, &paint).sceneObject().setActive(false);
  meshObject("Disabled", {0, 0, 9}, &paint).setEnabled(false);
  meshObject("NoMesh", {0, 0, 10}, &paint).mesh = nullptr;
  RenderList list = build();
  ASSERT_EQ(list.draws.size(), 3u);
  EXPECT_FLOAT_EQ(list.draws[0].model.translation().z, 4);
  EXPECT_FLOAT_EQ(list.draws[1].model.translation().z, 15);
  EXPECT_FLOAT_EQ(list.draws[2].model.translation().z, 40);
}

// A ground from under the camera to the horizon, nearer by its centre than what stands on it,
// goes after all of it, and a road lying on it before it: the largest surface is shaded only
// where nothing covers it.
TEST_F(RenderListTest, AGroundGoesAfterWhatStandsAndLiesOnIt) {
  camera({0, 2, 0}, {0, 2, 1});
  // The 1 m cube becomes a slab with its top at y = -0.5. The road spans -0.45 to -0.35, just
  // above it. The ground's centre is only 3 m from the camera, so sorting by centres alone would
  // draw it first.
  meshObject("Ground", {0, -1, 0}, &paint).transform().setLocalScale({800, 1, 800});
  meshObject("Road", {0, -0.4f, 20}, &paint).transform().setLocalScale({6, 0.1f, 600});
  meshObject("Tree", {3, 1, 60}, &paint);
  meshObject("Post", {-3, 1, 9}, &paint);
  std::vector<std::string> order;
  // The loop binds to a member of the returned list, which keeps that whole temporary list alive
  // until the loop ends.
  for (const DrawItem& d : build().draws)
    order.push_back(d.model.translation().y == -1 ? "Ground" : d.model.translation().y < 0 ? "Road" : "Standing");
  EXPECT_EQ(order, (std::vector<std::string>{"Standing", "Standing", "Road", "Ground"}));
}

TEST_F(RenderListTest, WhatTheCameraCannotSeeIsLeftOutUnlessItCastsAShadow) {
  // At 10 m ahead the view reaches 10 × tan 30° = 5.77 m up and 5.77 × 16/9 = 10.26 m sideways. A
  // cube centred at x = 10.8 is 0.54 m beyond the edge, within its 0.87 m reach, and stays. One at
  // x = 13 is 2.74 m beyond, about 1.9 m from the slanted side of the view, and goes.
  struct Case {
    const char* name;
    Vec3 at;
    float scale;
    bool casts, listed, visible;
  };
  // 60 degrees high on a 16:9 screen, 100 m far clip; a 1 m cube reaches 0.87 m from its centre.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, 1, false, true, true},
      {"behind", {0, 0, -10}, 1, false, false, false},
      {"behind, casting a shadow", {0, 0, -10}, 1, true, true, false},
      {"past the far clip", {0, 0, 150}, 1, false, false, false},
      {"across the far clip", {0, 0, 100.5f}, 1, false, true, true},
      {"across the right edge", {10.8f, 0, 10}, 1, false, true, true},
      {"right of the view", {13, 0, 10}, 1, false, false, false},
      {"above the view", {0, 7, 10}, 1, false, false, false},
      {"across the top edge", {0, 6, 10}, 1, false, true, true},
      {"big enough to reach in from the side", {20, 0, 10}, 10, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty scene: two cases use the same place, and the culled count must
    // cover this case's object alone.
    restartEngine();
    camera({0, 0, 0}, {0, 0, 1}).farClip = 100;
    MeshRenderer& r = meshObject("Thing", c.at, &paint);
    r.transform().setLocalScale(Vec3::one() * c.scale);
    r.castShadows = c.casts;
    RenderList list = build();
    const DrawItem* d = itemAt(list, c.at);
    EXPECT_EQ(d != nullptr, c.listed);
    // The expectation above doesn't stop the test, so a missing draw must not be read here.
    if (d) {
      EXPECT_EQ(d->visible, c.visible);
    }
    // Counts what is out of view, not what is missing from the list: the shadow caster behind the
    // camera is listed and still counts as culled.
    EXPECT_EQ(list.culled, c.visible ? 0 : 1);
  }
}

TEST_F(RenderListTest, ShapeRenderersAreMeshRenderersWithTheirColourAndSize) {
  SceneObject& o = scene().createObject("Cab");
  auto& s = o.addComponent<ShapeRenderer>();
  s.shape = ShapeRenderer::Shape::Box;
  s.size = {2, 1, 4};
  s.color = {0.2f, 0.4f, 0.9f, 1};
  RenderList list = build();
  ASSERT_EQ(list.draws.size(), 1u);
  EXPECT_EQ(list.draws[0].material->color(), s.color);
  // The size is the full extent and the box is centred on its object, so a depth of 4 reaches to
  // 2.
  EXPECT_FLOAT_EQ(list.draws[0].mesh->boundsMax().z, 2);
  // Snow on a shape starts from its colour and stays on its own copy.
  s.material().setFloat("_Snow", 1);
  list = build();
  EXPECT_EQ(list.draws[0].material->getFloat("_Snow"), 1);
  EXPECT_EQ(list.draws[0].material->color(), s.color);
  s.size = {1, 1, 1};
  // Announces the edited size, so that the next build shows the 1 m box, reaching 0.5 from its
  // centre.
  s.markChanged();
  list = build();
  EXPECT_FLOAT_EQ(list.draws[0].mesh->boundsMax().z, 0.5f);

  // Posts of one look share a mesh and a material (one instanced draw); another colour does not.
  std::vector<ShapeRenderer*> posts;
  for (int i = 0; i < 3; ++i) {
    auto& post = scene().createObject("Post").addComponent<ShapeRenderer>();
    post.size = {0.1f, 1.6f, 0.1f};
    // The first two posts get the same orange and the third is white, while all three have one
    // size. The mesh can therefore be shared by all, the material only by the first two.
    post.color = i < 2 ? Color{0.95f, 0.45f, 0.1f, 1} : Color{1, 1, 1, 1};
    post.transform().setPosition({static_cast<float>(10 + i), 0, 0});
    posts.push_back(&post);
  }
  list = build();
  const DrawItem* a = itemAt(list, {10, 0, 0});
  const DrawItem* b = itemAt(list, {11, 0, 0});
  const DrawItem* c = itemAt(list, {12, 0, 0});
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->mesh, b->mesh);
  EXPECT_EQ(a->material, b->material);
  EXPECT_EQ(a->mesh, c->mesh);
  EXPECT_NE(a->material, c->material);
  EXPECT_EQ(c->material->color(), (Color{1, 1, 1, 1}));
  // Snow on one post whitens that post alone.
  posts[0]->material().setFloat("_Snow", 1);
  list = build();
  EXPECT_EQ(itemAt(list, {10, 0, 0})->material->getFloat("_Snow"), 1);
  EXPECT_EQ(itemAt(list, {11, 0, 0})->material->getFloat("_Snow"), 0);
}

TEST_F(RenderListTest, LightsSkyFogProbeAndPostProcessingComeFromTheirComponents) {
  // Nothing set: a clear day's sun that casts shade.
  RenderList plain = build();
  ASSERT_TRUE(plain.sun());
  EXPECT_TRUE(plain.sun()->shadows);
  EXPECT_EQ(plain.fog.heightIntensity, 0);

  // The lamp is made before the sun, yet the sun is expected at the head of the list below, so the
  // order of lights can't simply be that of creation.
  SceneObject& lamp = scene().createObject("Lamp");
  auto& point = lamp.addComponent<Light>();
  point.type = Light::Type::Point;
  SceneObject& sunObject = scene().createObject("Sun");
  // A quarter turn about x takes the forward direction from +z to -y, hence the direction of -1
  // checked below.
  sunObject.transform().setRotation(Quat::euler(90, 0, 0));  // straight down
  auto& sun = sunObject.addComponent<Light>();
  sun.color = {1, 0.9f, 0.8f, 1};
  sun.intensity = 0.5f;
  sun.shadowStrength = 0.3f;

  Material sky("Sky", "Sky");
  sky.setColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
  SceneObject& env = scene().createObject("Environment");
  auto& e = env.addComponent<RenderEnvironment>();
  e.skybox = &sky;
  e.fogColor = {0.3f, 0.3f, 0.3f, 1};
  e.fogDensity = 0.05f;
  auto& fog = env.addComponent<HeightFog>();
  fog.intensity = 0.4f;
  fog.updateMode = HeightFog::UpdateMode::OnLoad;
  auto& probe = env.addComponent<ReflectionProbe>();
  probe.intensity = 1.5f;
  VolumeProfile profile("Volume");
  // The second effect is switched off but still names a mode: the list is expected to report it as
  // off and carry the mode all the same.
  profile.effects = {{"ColorLookup", true, {}, ""}, {"DepthOfField", false, {}, "Bokeh"}};
  env.addComponent<PostProcessVolume>().profile = &profile;
  runFrames(1);
  fog.intensity = 0.9f;  // on load: what the first frame saw stays

  RenderList list = build();
  ASSERT_EQ(list.lights.size(), 2u);
  ASSERT_TRUE(list.sun());
  EXPECT_EQ(list.sun(), &list.lights[0]);
  EXPECT_NEAR(list.sun()->direction.y, -1, 1e-5f);
  EXPECT_EQ(list.sun()->intensity, 0.5f);
  EXPECT_EQ(list.sun()->shadowStrength, 0.3f);
  EXPECT_FALSE(list.lights[1].directional);
  // The tint scales the sky's colour: half of 0.81 here, and the full 0.81 once the tint is set to
  // white at the end.
  EXPECT_NEAR(list.sky.zenith.b, 0.81f * 0.5f, 1e-5f);
  EXPECT_EQ(list.fog.color, e.fogColor);
  EXPECT_EQ(list.fog.density, 0.05f);
  EXPECT_FLOAT_EQ(list.fog.heightIntensity, 0.4f);
  EXPECT_EQ(list.ambient.probe, 1.5f);
  EXPECT_TRUE(list.post.colorLookup);
  EXPECT_FALSE(list.post.depthOfField);
  EXPECT_EQ(list.post.depthOfFieldMode, "Bokeh");

  // In this mode the intensity is read anew, so the 0.9 that was ignored before shows in the next
  // build without a frame in between.
  fog.updateMode = HeightFog::UpdateMode::Realtime;
  EXPECT_FLOAT_EQ(build().fog.heightIntensity, 0.9f);
  sky.setColor("_Tint", {1, 1, 1, 1});
  EXPECT_NEAR(build().sky.zenith.b, 0.81f, 1e-5f);
}

TEST_F(RenderListTest, ParticlesShowWhilePlayingAndFadeOutAfterStop) {
  SceneObject& o = scene().createObject("Snowfall");
  o.transform().setPosition({0, 20, 0});
  auto& p = o.addComponent<ParticleSystem>();
  p.rateOverTime = 100;
  p.startLifetime = 1;
  p.startColor = {0.9f, 0.9f, 1, 0.8f};
  // 100 a second for half a second makes 50, and with a lifetime of 1 s none has died yet.
  runFrames(30);  // half a second
  EXPECT_TRUE(p.isPlaying());
  EXPECT_NEAR(p.particleCount(), 50, 2);
  RenderList list = build();
  ASSERT_EQ(list.particles.size(), 1u);
  EXPECT_EQ(list.particles[0].positions.size(), static_cast<std::size_t>(p.particleCount()));
  EXPECT_EQ(list.particles[0].color, p.startColor);
  // Falling: every flake is below where it started.
  for (Vec3 q : list.particles[0].positions) EXPECT_LT(q.y, 20.001f);

  p.stop();
  EXPECT_FALSE(p.isPlaying());
  // Stopping ends the emission but lets living particles finish. 70 frames are about 1.17 s,
  // longer than the 1 s lifetime, so even the youngest is gone.
  runFrames(70);
  EXPECT_EQ(p.particleCount(), 0);
  // A system without particles adds no batch at all, not an empty one.
  EXPECT_TRUE(build().particles.empty());
  p.play();
  runFrames(6);
  EXPECT_GT(p.particleCount(), 0);
}

TEST_F(RenderListTest, WeatherThatFollowsTheCameraFallsAroundItWhereverItGoes) {
  SceneObject& cam = scene().createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().setPosition({500, 3, -400});
  SceneObject& o = scene().createObject("Snowfall");
  o.transform().setPosition({0, 20, 0});  // above the camera, not at the world's origin
  auto& p = o.addComponent<ParticleSystem>();
  // The object's own position now acts as an offset from the camera: the camera's height of 3 plus
  // 20 gives the 23 expected below.
  p.followCamera = true;
  p.rateOverTime = 200;
  // The short life keeps the particles close to where they started, so the 1 m margins below are
  // enough for their drift.
  p.startLifetime = 0.2f;
  p.shapeSize = {80, 0, 80};
  runFrames(6);
  // Without this the loop below would pass on an empty system.
  ASSERT_GT(p.particleCount(), 0);
  for (const auto& q : p.particles()) {
    // The shape is 80 m wide in all, so 40 m to each side, plus 1 m for drift.
    EXPECT_NEAR(q.position.x, 500, 41);
    EXPECT_NEAR(q.position.z, -400, 41);
    EXPECT_NEAR(q.position.y, 23, 1);
  }
}

TEST_F(RenderListTest, ParticleCountStaysUnderItsCapWhateverTheRate) {
  SceneObject& o = scene().createObject("Burst");
  auto& p = o.addComponent<ParticleSystem>();
  // Asks for 100 million particles in the 0.1 s step below, so only the cap can hold the count at
  // 500.
  p.rateOverTime = 1e9f;
  p.maxParticles = 500;
  p.simulate(0.1f);
  EXPECT_EQ(p.particleCount(), 500);
  // Comparisons with NaN are false, so a plain range check can let it through. Only the upper
  // bound is required here, not a certain count.
  p.rateOverTime = std::numeric_limits<float>::quiet_NaN();
  p.simulate(0.1f);
  EXPECT_LE(p.particleCount(), 500);
}

TEST_F(RenderListTest, ParticlesDieByTheirOwnLifetimeWhenItChangesWhileEmitting) {
  auto& p = scene().createObject("Exhaust").addComponent<ParticleSystem>();
  p.rateOverTime = 4;  // one per 0.25 s step
  p.startLifetime = 2;
  // Four long-lived ones, then four short-lived ones that die before them.
  const int counts[] = {1, 2, 3, 4, 5, 6, 6, 6, 4, 2, 1, 0};
  // A long-lived particle is counted for eight steps and a short-lived one for two. After step 8
  // there are four long and two short ones, 6 in all. At step 9 the first long one and the older
  // short one go, leaving 4; step 10 takes the last short one and another long one, leaving 2.
  for (int step = 0; step < 12; ++step) {
    // Applies to particles emitted from here on; those already alive keep the 2 s they were born
    // with.
    if (step == 4) p.startLifetime = 0.5f;
    if (step == 8) p.stop();
    p.simulate(0.25f);
    EXPECT_EQ(p.particleCount(), counts[step]) << "after step " << step + 1;
  }
}

// A run with a renderer reading every particle each frame and one without: a script reads the
// same from each, frame by frame.
TEST(ParticleSystemRuns, PrintTheSameWithAndWithoutARenderer) {
  // Plays one fixed 10 s script in an engine of its own and returns every value the systems
  // expose, frame by frame, as text. Only the callback set below depends on the argument, so a
  // difference between runs comes from drawing.
  auto run = [](bool drawn) {
    EngineConfig cfg;
    cfg.echoLog = false;
    Engine engine(cfg);
    EXPECT_TRUE(engine.openStore());
    engine.scenes().startEmpty("Test");
    Scene& scene = engine.scene();
    RenderListBuilder builder;
    RenderList list;
    std::size_t drawnParticles = 0;
    // The callback refers to locals of this function. That holds because frames are run only
    // inside it, while they are all alive.
    if (drawn)
      engine.onRender = [&] {
        builder.build(scene, kScreen, list);
        for (const ParticleBatch& b : list.particles) drawnParticles += b.positions.size();
      };
    SceneObject& cam = scene.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    auto& fall = scene.createObject("Snow").addComponent<ParticleSystem>();
    fall.rateOverTime = 300;
    fall.gravity = {0, -9.8f, 0};
    fall.maxParticles = 400;
    auto& storm = scene.createObject("Storm").addComponent<ParticleSystem>();
    storm.followCamera = true;
    storm.rateOverTime = 120;
    storm.startLifetime = 1.5f;
    storm.randomVelocity = 3;
    auto& puff = scene.createObject("Puff").addComponent<ParticleSystem>();
    puff.looping = false;
    puff.duration = 2;
    puff.rateOverTime = 50;
    std::vector<std::string> printed;
    // The script passes through the cases where the systems could drift apart: a camera moving 0.5
    // m a frame, a lifetime cut while emitting, a stop, and a puff that isn't looped and has a
    // duration of 2 s.
    for (int frame = 0; frame < 600; ++frame) {
      cam.transform().setPosition({frame * 0.5f, 2, 0});
      if (frame == 200) storm.startLifetime = 0.3f;
      if (frame == 400) storm.stop();
      engine.runFrame(1.0f / 60);
      for (ParticleSystem* p : {&fall, &storm, &puff})
        for (const ValueInfo& v : p->type().values) printed.push_back(v.name + "=" + v.read(*p));
    }
    // Makes sure the comparison means something: the drawn run really read particles and the other
    // read none.
    EXPECT_EQ(drawnParticles > 0, drawn);
    return printed;
  };
  const std::vector<std::string> headless = run(false);
  EXPECT_EQ(run(true), headless);
  // A second run without drawing shows that the script repeats itself exactly, so a mismatch above
  // can't be put down to chance.
  EXPECT_EQ(run(false), headless);
}

TEST_F(RenderListTest, TheMainCameraFollowsTagsActivityAndDestruction) {
  EXPECT_EQ(Camera::main(scene()), nullptr);
  SceneObject& aObj = scene().createObject("Camera A");
  aObj.transform().setPosition({1, 0, 0});
  Camera& a = aObj.addComponent<Camera>();
  SceneObject& rig = scene().createObject("Rig");
  SceneObject& bObj = scene().createObject("Camera B", &rig);
  bObj.transform().setPosition({2, 0, 0});
  Camera& b = bObj.addComponent<Camera>();
  EXPECT_EQ(Camera::main(scene()), &a) << "untagged: the first";

  // One step of a sequence: each change starts from the state the one before left, so the rows
  // can't be reordered or run alone.
  struct Case {
    const char* what;
    std::function<void()> change;
    const Camera* main;
  };
  const Case cases[] = {
      {"tagged", [&] { bObj.tag = "MainCamera"; }, &b},
      {"its object switched off", [&] { bObj.setActive(false); }, &a},
      {"back on", [&] { bObj.setActive(true); }, &b},
      {"its parent switched off", [&] { rig.setActive(false); }, &a},
      {"parent back on", [&] { rig.setActive(true); }, &b},
      {"disabled", [&] { b.setEnabled(false); }, &a},
      {"enabled", [&] { b.setEnabled(true); }, &b},
      {"tag taken off", [&] { bObj.tag = "Untagged"; }, &a},
      {"tagged again", [&] { bObj.tag = "MainCamera"; }, &b},
      {"its object destroyed", [&] { scene().destroy(bObj); }, &a},
      {"the other's camera destroyed", [&] { scene().destroy(a); }, nullptr},
  };
  for (const Case& c : cases) {
    c.change();
    // Checked before any frame has run, since the choice must follow the change immediately, and
    // again after a frame to see that it holds.
    EXPECT_EQ(Camera::main(scene()), c.main) << c.what << ", at once";
    if (c.main) {
      // The two cameras stand at x = 1 and x = 2, so the position shows which one the list was
      // built from.
      EXPECT_EQ(build().camera.position, c.main->transform().position()) << c.what << ": drawn from it";
    }
    runFrames(1);
    EXPECT_EQ(Camera::main(scene()), c.main) << c.what << ", a frame on";
  }
}

// UI: one list item per image and label, in drawing order; what a later opaque rectangle
// covers is left out, and a full-screen opaque one leaves the 3-D part out too.
TEST_F(RenderListTest, UserInterfaceItemsInOrderWithCoveredOnesLeftOut) {
  // The canvas is laid out for the device's screen while the builder is given kScreen. Both must
  // match for the last image to cover the picture exactly.
  engine->device().screenWidth = static_cast<int>(kScreen.x);
  engine->device().screenHeight = static_cast<int>(kScreen.y);
  SceneObject& c = scene().createObject("Canvas", nullptr, true);
  c.addComponent<Canvas>();
  // Each call adds a child after the earlier ones, so a later image is drawn over those before it.
  auto image = [&](Vec2 size, Color color) -> Image& {
    SceneObject& o = scene().createObject("Image", &c, true);
    o.rectTransform()->setSizeDelta(size);
    auto& i = o.addComponent<Image>();
    i.color = color;
    return i;
  };
  meshObject("Truck", {0, 0, 5}, &paint);
  image({100, 100}, {1, 0, 0, 1});   // covered by the next one
  image({200, 200}, {0, 1, 0, 1});   // opaque
  image({50, 50}, {0, 0, 1, 0.5f});  // translucent, on top
  runFrames(1);
  RenderList list = build();
  // Red lies wholly under opaque green and is dropped. Blue has an alpha of 0.5, so it hides
  // nothing and green stays.
  ASSERT_EQ(list.ui.size(), 2u);
  EXPECT_EQ(list.uiSkippedCovered, 1);
  EXPECT_TRUE(list.ui[0].opaque);
  EXPECT_FALSE(list.ui[1].opaque);
  EXPECT_FALSE(list.sceneCovered);
  EXPECT_EQ(list.draws.size(), 1u);

  image({kScreen.x, kScreen.y}, {0.2f, 0.2f, 0.2f, 1});  // a full-screen background, last
  runFrames(1);
  list = build();
  EXPECT_TRUE(list.sceneCovered);
  EXPECT_TRUE(list.draws.empty());
  // The background hides green and blue as well, so it is the only item left.
  EXPECT_EQ(list.ui.size(), 1u);
}

TEST_F(RenderListTest, ComponentsFreeTheirEntriesAndASnapshotOutlivesThem) {
  engine->device().screenWidth = static_cast<int>(kScreen.x);
  engine->device().screenHeight = static_cast<int>(kScreen.y);
  camera({0, 2, -5}, {0, 0, 5});
  paint.setColor({0.8f, 0.1f, 0.1f, 1});
  meshObject("Truck", {0, 0, 5}, &paint);
  meshObject("Trailer", {0, 0, 9}, &paint);
  SceneObject& lamp = scene().createObject("Lamp");
  lamp.addComponent<Light>().color = {1, 0.5f, 0, 1};
  auto& snow = scene().createObject("Snowfall").addComponent<ParticleSystem>();
  snow.rateOverTime = 200;
  SceneObject& c = scene().createObject("Canvas", nullptr, true);
  c.addComponent<Canvas>();
  SceneObject& badge = scene().createObject("Badge", &c, true);
  badge.rectTransform()->setSizeDelta({40, 40});
  badge.addComponent<Image>().color = {0, 1, 0, 1};
  runFrames(10);
  RenderWorld& world = scene().renderWorld();
  EXPECT_EQ(world.meshInstanceCount(), 2u);
  const RenderList taken = build();

  // The scene goes; what was taken still reads as it did, with nothing pointing into what went
  // (the sanitizer catches a read of a freed component).
  std::vector<SceneObject*> roots;
  // The roots are gathered first because destroying objects changes the very list being walked.
  // Their children go with them.
  for (const auto& o : scene().objects())
    if (!o->transform().parent()) roots.push_back(o.get());
  for (SceneObject* o : roots) scene().destroy(*o);
  runFrames(1);
  EXPECT_EQ(world.meshInstanceCount(), 0u) << "each renderer freed its instance";
  ASSERT_EQ(taken.draws.size(), 2u);
  for (const DrawItem& d : taken.draws) {
    // The renderers are gone, but the cube and the paint belong to the fixture, so the list's
    // pointers to them still lead somewhere.
    EXPECT_EQ(d.mesh->triangleCount(), cube->triangleCount());
    EXPECT_EQ(d.material->color(), paint.color());
  }
  ASSERT_EQ(taken.lights.size(), 1u);
  EXPECT_EQ(taken.lights[0].color, (Color{1, 0.5f, 0, 1}));
  ASSERT_EQ(taken.particles.size(), 1u);
  EXPECT_FALSE(taken.particles[0].positions.empty());
  ASSERT_EQ(taken.ui.size(), 1u);
  EXPECT_EQ(taken.ui[0].triangles.at(0).color, (Color{0, 1, 0, 1}));
  const RenderList after = build();
  EXPECT_TRUE(after.draws.empty() && after.particles.empty() && after.ui.empty());
  EXPECT_TRUE(after.sun()) << "the clear day's sun of a scene without one";

  // A handle outlives its entry harmlessly: the slot's next instance is not touched by it.
  MeshRenderer& first = meshObject("First", {0, 0, 5}, &paint);
  runFrames(1);
  // Adds an extra entry for the first renderer by hand and frees it at once, which leaves a handle
  // to an empty slot that the second object's renderer can take over.
  const RenderHandle stale = world.addMeshInstance(first, first.transform());
  world.remove(stale);
  MeshRenderer& second = meshObject("Second", {0, 0, 7}, &paint);
  runFrames(1);
  // Removing and refreshing through the old handle must do nothing: both renderers keep their
  // instances.
  world.remove(stale);
  world.refresh(stale);
  EXPECT_EQ(world.meshInstanceCount(), 2u);
  ASSERT_EQ(build().draws.size(), 2u);
  scene().destroy(second.sceneObject());
  runFrames(1);
  ASSERT_EQ(build().draws.size(), 1u);
  EXPECT_FLOAT_EQ(build().draws[0].model.translation().z, 5);
}

}  // namespace
}  // namespace snow

namespace snow {
namespace {

TEST_F(RenderListTest, FarMeshesDrawAtLowerDetailAndTheBiasMovesWhereTheyDrop) {
  // A 6 m crown of 440 triangles (its bounding sphere 5.2 m round) seen 60 degrees high: the
  // sphere spans 9 / distance of the picture's height.
  auto crown = Mesh::generate("Crown", SolidShape::Sphere, Vec3::one() * 6, 20);
  camera({0, 0, 0}, {0, 0, 1});
  // The shares of the picture's height are about 1.1, 0.2, 0.075 and 0.023, one for each detail
  // level at a bias of 1.
  const float distances[] = {8, 45, 120, 400};
  for (float z : distances) meshObject("Tree", {0, 0, z}, &paint).mesh = crown.get();
  // Set 2 m aside so that a lookup by position can't confuse it with the tree at the same
  // distance.
  meshObject("Box far away", {2, 0, 400}, &paint);
  struct Case {
    float bias;
    int levels[4];
  };
  const Case cases[] = {{1, {0, 1, 2, 3}}, {0.4f, {0, 2, 3, 3}}, {3, {0, 0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bias);
    RenderList list = build({.lodBias = c.bias});
    // Starts above the full count, so the nearest tree passes at any level and each later one is
    // measured against the tree before it.
    std::size_t triangles = crown->triangleCount() + 1;
    for (int i = 0; i < 4; ++i) {
      const DrawItem* d = itemAt(list, {0, 0, distances[i]});
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->detailLevel, c.levels[i]) << "at " << distances[i] << " m";
      // Compares addresses: the list must point at the level the mesh itself holds, not at a copy.
      EXPECT_EQ(d->mesh, &crown->detailLevel(c.levels[i]));
      // Fewer triangles drawn the further it is, never more.
      EXPECT_LE(d->mesh->triangleCount(), triangles);
      triangles = d->mesh->triangleCount();
    }
    // Holds for the biases 1 and 0.4. At a bias of 3 the furthest tree only drops to level 2,
    // where a quarter of the triangles isn't promised.
    if (c.levels[3] == 3) {
      EXPECT_LT(itemAt(list, {0, 0, 400})->mesh->triangleCount() * 4, crown->triangleCount());
    }
    // A box has too few triangles to lose any.
    EXPECT_EQ(itemAt(list, {2, 0, 400})->mesh, cube.get());
  }
}

}  // namespace
}  // namespace snow
