// The showroom shows each vehicle as it drives: the same shaped parts, tyres and rims as its
// driving model, which the test drive and every map include; and each model keeps the size of
// its real class.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>

#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/content/content_pack.h"
#include "platform/engine.h"
#include "platform/render/shape_renderer.h"
#include "platform/scene.h"
#include "tests/support/game_fixture.h"

namespace snow::test {
namespace {

using Look = std::tuple<int, float, float, float, float, float, float, float, float, float, float>;

Look lookOf(const ShapeRenderer& s) {
  return {static_cast<int>(s.shape),
          s.size.x,
          s.size.y,
          s.size.z,
          s.offset.x,
          s.offset.y,
          s.offset.z,
          s.color.r,
          s.color.g,
          s.color.b,
          s.color.a};
}

using Place = std::tuple<float, float, float>;

/// name -> look and place of each shaped child of `parent`.
std::map<std::string, std::pair<Look, Place>> parts(const SceneObject* parent) {
  std::map<std::string, std::pair<Look, Place>> out;
  if (!parent) return out;
  for (Transform* t : parent->transform().children())
    if (auto* s = t->sceneObject().getComponent<ShapeRenderer>()) {
      Vec3 p = t->localPosition();
      out[t->sceneObject().name] = {lookOf(*s), {p.x, p.y, p.z}};
    }
  return out;
}

/// The looks of the wheels (tyre, then rim) among `wheels`, sorted: their places differ (the
/// driving wheels are placed by their colliders), their looks must not.
std::vector<std::pair<Look, Look>> wheelLooks(const std::vector<Transform*>& wheels) {
  std::vector<std::pair<Look, Look>> out;
  for (Transform* t : wheels) {
    auto* tyre = t->sceneObject().getComponent<ShapeRenderer>();
    auto* rim = t->childCount() ? t->child(0)->sceneObject().getComponent<ShapeRenderer>() : nullptr;
    if (tyre && rim) out.emplace_back(lookOf(*tyre), lookOf(*rim));
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// The real content's garage pack, loaded once per test.
class ShowroomContent : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_.echoLog = false;
    engine_ = std::make_unique<Engine>(cfg_);
    registerGameComponents(engine_->registry());
    ASSERT_TRUE(engine_->openStore());  // in memory: the vehicles read their styles from it
    std::vector<ContentError> errors;
    app_ = loadContentPack(std::filesystem::path(SNOWHAUL_CONTENT_DIR) / "app", engine_->registry(), nullptr, errors);
    ASSERT_TRUE(app_);
    pack_ = loadContentPack(std::filesystem::path(SNOWHAUL_CONTENT_DIR) / "garage", engine_->registry(),
                            &app_->assets(), errors);
    ASSERT_TRUE(pack_) << (errors.empty() ? "" : errors.front().text());
  }
  std::unique_ptr<Scene> built(const char* name) {
    auto scene = std::make_unique<Scene>(*engine_, name, -1);
    auto build = pack_->build(name, *scene);
    while (!build->step(INT_MAX)) {
    }
    return scene;
  }

  EngineConfig cfg_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ContentPack> app_, pack_;
};

TEST_F(ShowroomContent, EveryModelIsTheVehicleAsItDrives) {
  auto garage = built("Garage");
  auto yard = built("DriveTest");
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("vehicle " + std::to_string(i));
    std::string v = "Vehicle" + std::to_string(i);
    SceneObject* shown = garage->findPath("Showroom/Models/" + v);
    SceneObject* driven = yard->findPath(v);
    ASSERT_TRUE(shown && driven);
    auto body = parts(garage->findPath("Showroom/Models/" + v + "/Body"));
    EXPECT_GE(body.size(), 3u);  // chassis, cab, windscreen, and a bed or crane if it has one
    // The cab's shell rides in the simple interior, which the cab view hides to look out.
    auto drivenBody = parts(yard->findPath(v + "/Body"));
    drivenBody.merge(parts(yard->findPath(v + "/Body/LowInterior")));
    EXPECT_EQ(body, drivenBody);
    EXPECT_EQ(parts(garage->findPath("Showroom/Models/" + v + "/Trailer")), parts(yard->findPath(v + "/Trailer")));
    std::vector<Transform*> drivenWheels;
    for (Transform* t : driven->transform().children())
      if (t->sceneObject().name.rfind("Model", 0) == 0) drivenWheels.push_back(t);
    // The default tyre and rim style is the one driven.
    SceneObject* styles = garage->findPath("Showroom/Models/" + v + "/Wheels/Tyres0/Rim0");
    ASSERT_TRUE(styles);
    auto wheels = wheelLooks(styles->transform().children());
    EXPECT_GE(wheels.size(), 4u);
    EXPECT_EQ(wheels, wheelLooks(drivenWheels));
  }
}

TEST_F(ShowroomContent, TheChosenTyreAndRimDriveOnEveryMap) {
  auto garage = built("Garage");
  for (int i : {0, 1, 5}) {  // two axles, a rig with its trailer's wheels, four axles
    SCOPED_TRACE("vehicle " + std::to_string(i));
    auto game = startGame("DriveTest", i, [](PrefsStore& p) {
      keys::Wheel.set(p, 1);
      keys::Rim.set(p, 2);
    });
    ASSERT_TRUE(game);
    game->runFrame(1.0f / 60);
    std::string v = "Vehicle" + std::to_string(i);
    SceneObject* driven = game->scene().findPath(v);
    SceneObject* shown = garage->findPath("Showroom/Models/" + v + "/Wheels/Tyres1/Rim2");
    ASSERT_TRUE(driven && shown);
    // The rims shown on the driven wheels, one style each, are the showroom's of that style.
    std::vector<Look> rims, shownRims;
    for (Transform* t : driven->transform().children()) {
      if (t->sceneObject().name.rfind("Model", 0) != 0) continue;
      int active = 0;
      for (Transform* r : t->children())
        if (r->sceneObject().activeSelf()) {
          ++active;
          rims.push_back(lookOf(*r->sceneObject().getComponent<ShapeRenderer>()));
        }
      EXPECT_EQ(active, 1) << t->sceneObject().path();
      // The showroom draws the style's tyre in its own colour; the driven tyres' material takes it.
      auto* tyre = t->sceneObject().getComponent<ShapeRenderer>();
      ASSERT_TRUE(tyre && tyre->activeMaterial());
      Color c = tyre->activeMaterial()->color();
      Color want = shown->transform().child(0)->sceneObject().getComponent<ShapeRenderer>()->color;
      EXPECT_EQ(std::make_tuple(c.r, c.g, c.b), std::make_tuple(want.r, want.g, want.b));
    }
    for (Transform* t : shown->transform().children())
      shownRims.push_back(lookOf(*t->child(0)->sceneObject().getComponent<ShapeRenderer>()));
    std::sort(rims.begin(), rims.end());
    std::sort(shownRims.begin(), shownRims.end());
    EXPECT_GE(rims.size(), 4u);
    EXPECT_EQ(rims, shownRims);
  }
}

/// Smallest and largest corner of `o`'s shapes and those under it, in `frame`'s space; parts
/// whose name starts with `skip` are left out.
void boundsOf(SceneObject& o, const Transform& frame, const std::string& skip, Vec3& lo, Vec3& hi) {
  if (!o.activeSelf()) return;
  if (skip.empty() || o.name.rfind(skip, 0) != 0) {
    if (auto* s = o.getComponent<ShapeRenderer>())
      for (int k = 0; k < 8; ++k) {
        Vec3 corner = s->offset + Vec3{(k & 1 ? 0.5f : -0.5f) * s->size.x, (k & 2 ? 0.5f : -0.5f) * s->size.y,
                                       (k & 4 ? 0.5f : -0.5f) * s->size.z};
        Vec3 p = frame.inverseTransformPoint(o.transform().transformPoint(corner));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
  }
  for (Transform* t : o.transform().children()) boundsOf(t->sceneObject(), frame, skip, lo, hi);
}

/// A class's figures (m), each a range; an empty range (0, 0) is a figure the class does not give.
struct ClassSize {
  const char* name;
  float height[2], length[2], width[2], wheelbase[2], track[2], radius[2];
};

// The real classes' figures: height (mirrors and all, on its wheels), body length, width without
// mirrors, wheelbase (front axle to the middle of the axles behind it), track and tyre radius.
// Approximate figures ("about 2 m") take ±0.1 m, ranges as they are.
constexpr ClassSize kClasses[] = {
    {"pickup", {1.91f, 1.98f}, {0, 0}, {1.9f, 2.1f}, {3.63f, 3.73f}, {1.62f, 1.82f}, {0.39f, 0.41f}},
    {"tractor", {3.0f, 4.0f}, {0, 0}, {2.3f, 2.55f}, {3.6f, 3.9f}, {1.85f, 2.1f}, {0.47f, 0.51f}},
    {"6x6", {2.83f, 3.2f}, {7.17f, 7.47f}, {2.3f, 2.55f}, {4.0f, 4.3f}, {1.9f, 2.1f}, {0.56f, 0.59f}},
    {"ambulance", {2.7f, 2.9f}, {0, 0}, {1.9f, 2.3f}, {3.6f, 4.4f}, {1.6f, 1.8f}, {0.33f, 0.37f}},
    {"recovery", {3.0f, 3.3f}, {0, 0}, {2.2f, 2.55f}, {3.3f, 4.2f}, {1.65f, 1.85f}, {0.37f, 0.39f}},
    {"8x8", {2.62f, 3.0f}, {7.76f, 10.4f}, {2.3f, 2.6f}, {0, 0}, {1.9f, 2.15f}, {0.6f, 0.62f}},
    {"timber", {3.0f, 4.0f}, {0, 0}, {2.3f, 2.55f}, {4.1f, 4.7f}, {1.9f, 2.1f}, {0.49f, 0.53f}},
};

TEST_F(ShowroomContent, EveryModelKeepsItsClassSize) {
  auto garage = built("Garage");
  for (int i = 0; i < static_cast<int>(std::size(kClasses)); ++i) {
    const ClassSize& c = kClasses[i];
    SCOPED_TRACE(c.name);
    std::string v = "Showroom/Models/Vehicle" + std::to_string(i);
    SceneObject* model = garage->findPath(v);
    SceneObject* body = garage->findPath(v + "/Body");
    SceneObject* wheels = garage->findPath(v + "/Wheels/Tyres0/Rim0");
    ASSERT_TRUE(model && body && wheels);
    const Transform& frame = model->transform();
    auto within = [](const char* what, float value, const float(&range)[2]) {
      if (range[0] == 0 && range[1] == 0) return;
      EXPECT_TRUE(value >= range[0] - 1e-3f && value <= range[1] + 1e-3f)
          << what << " " << value << " m, the class has " << range[0] << " to " << range[1];
    };
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    boundsOf(*body, frame, "", lo, hi);
    boundsOf(*wheels, frame, "", lo, hi);
    EXPECT_GT(lo.y, -0.01f) << "a part below the ground";
    within("height", hi.y, c.height);
    Vec3 blo{1e9f, 1e9f, 1e9f}, bhi{-1e9f, -1e9f, -1e9f};
    boundsOf(*body, frame, "Mirror", blo, bhi);
    within("length", bhi.z - blo.z, c.length);
    within("width", bhi.x - blo.x, c.width);
    // Axles from the truck's own wheels (the trailer's are named TrailerModel...).
    std::map<float, std::vector<float>> axles;  // z -> x of its wheels
    float radius = 0;
    for (Transform* t : wheels->transform().children()) {
      if (t->sceneObject().name.rfind("Model", 0) != 0) continue;
      Vec3 p = frame.inverseTransformPoint(t->position());
      axles[std::round(p.z * 100) / 100].push_back(p.x);
      auto* tyre = t->sceneObject().getComponent<ShapeRenderer>();
      ASSERT_TRUE(tyre);
      radius = tyre->size.y / 2;
      EXPECT_NEAR(p.y, radius, 0.01f) << "a wheel off the ground";
    }
    within("tyre radius", radius, c.radius);
    ASSERT_GE(axles.size(), 2u);
    auto front = std::prev(axles.end());
    float rear = 0;
    for (auto it = axles.begin(); it != front; ++it) rear += it->first;
    rear /= static_cast<float>(axles.size() - 1);
    within("wheelbase", front->first - rear, c.wheelbase);
    within("track", std::abs(front->second.at(1) - front->second.at(0)), c.track);
  }
}

}  // namespace
}  // namespace snow::test
