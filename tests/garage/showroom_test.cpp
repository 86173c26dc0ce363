// The showroom shows each vehicle as it drives: the same shaped parts, tyres and rims as its
// driving model, which the test drive and every map include.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>

#include "app/game.h"
#include "platform/content/content_pack.h"
#include "platform/engine.h"
#include "platform/render/shape_renderer.h"
#include "platform/scene.h"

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

/// name -> look of each shaped child of `parent`.
std::map<std::string, Look> parts(const SceneObject* parent) {
  std::map<std::string, Look> out;
  if (!parent) return out;
  for (Transform* t : parent->transform().children())
    if (auto* s = t->sceneObject().getComponent<ShapeRenderer>()) out[t->sceneObject().name] = lookOf(*s);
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

TEST(Showroom, EveryModelIsTheVehicleAsItDrives) {
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine engine(cfg);
  registerGameComponents(engine.registry());
  std::vector<ContentError> errors;
  auto app = loadContentPack(std::filesystem::path(SNOWHAUL_CONTENT_DIR) / "app", engine.registry(), nullptr, errors);
  ASSERT_TRUE(app);
  auto pack = loadContentPack(std::filesystem::path(SNOWHAUL_CONTENT_DIR) / "garage", engine.registry(), &app->assets(),
                              errors);
  ASSERT_TRUE(pack) << (errors.empty() ? "" : errors.front().text());
  auto built = [&](const char* name) {
    auto scene = std::make_unique<Scene>(engine, name, -1);
    auto build = pack->build(name, *scene);
    while (!build->step(INT_MAX)) {
    }
    return scene;
  };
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

}  // namespace
}  // namespace snow::test
