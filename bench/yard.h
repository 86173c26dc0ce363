#pragma once
// The test-drive yard as the game loads it, with one catalogue vehicle placed where a
// benchmark wants it, plus long flat strips of the yard's own road and snow for the runs that
// need more room than the yard has. Shared by the cost benchmark and the driving table.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "core/prefs_store.h"
#include "platform/asset_pack_delivery.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/scene_object.h"
#include "vehicle/VehicleController.h"

namespace snow::bench {

constexpr int kCatalogueSize = 7;
constexpr float kStripX = 600;        // m: the strips lie this far east of the yard
constexpr float kStripLength = 8000;  // m, starting at z = 0
constexpr float kSnowStripX = 1000;

struct Yard {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  VehicleController* car = nullptr;
  SceneObject* root = nullptr;
  std::vector<Rigidbody*> bodies;  ///< the vehicle's own and its trailer's
  float roadFriction = 1, snowFriction = 0.45f, slopeFriction = 0.35f;
  ~Yard() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  /// What the driver holds; applied before every frame, as the touch controls would.
  struct Controls {
    int direction = 0;
    bool allAxles = true;
    float throttle = 0, brake = 1, steer = 0;
    bool handbrake = true;
  } controls;
  Scene& scene() { return engine->scene(); }
  Rigidbody& body() { return *bodies.front(); }
  /// Runs `seconds` of frames at the physics step.
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) frame();
  }
  void frame() {
    VehicleController& c = *car;
    c.direction = controls.direction;
    c.driveType = controls.allAxles ? DriveType::AllWheel : DriveType::Rear;
    c.extraAxlesDriven = controls.allAxles;
    c.onlyRear = false;
    c.setThrottle(controls.throttle);
    c.setBrake(controls.brake);
    c.setSteering(controls.steer);
    c.setHandbrake(controls.handbrake);
    engine->runFrame(0.02f);
  }
  /// Puts the vehicle (trailer and all) at `at` facing `headingDeg` about the vertical, at rest.
  void place(Vec3 at, float headingDeg, float pitchDeg = 0) {
    place(at, Quat::angleAxis(headingDeg, Vec3::up()) * Quat::angleAxis(pitchDeg, Vec3::right()));
  }
  void place(Vec3 at, Quat rotation) {
    root->setActive(false);
    root->transform().setPosition(at);
    root->transform().setRotation(rotation);
    root->setActive(true);
  }
  /// Puts a mission's load (`factor`, a MassMultipler) on board as the mission runner does, a
  /// frame on: a trailer sets its own centre of mass in its first.
  void carry(float factor) {
    engine->runFrame(0.02f);
    car->carryCargo(factor, true);
  }
  /// On the yard's snow slope (climbing along +z at `gradeDeg`), facing `headingDeg` on it: 0 up
  /// the slope, 90 across it.
  void placeOnSlope(Vec3 at, float gradeDeg, float headingDeg) {
    place(at, Quat::angleAxis(-gradeDeg, Vec3::right()) * Quat::angleAxis(headingDeg, Vec3::up()));
  }
};

/// The lightest and heaviest MassMultipler of catalogue vehicle `carId`'s mission lists (1 and 1
/// without any). The lists are valid content (the tests check them), so reading the number after
/// each key is enough.
struct LoadRange {
  float lightest = 1, heaviest = 1;
};
inline LoadRange missionLoads(int carId) {
  LoadRange r{1e9f, 0};
  const std::string suffix = "_vehicle" + std::to_string(carId) + ".json", key = "\"MassMultipler\"";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(findContentDir() / "garage/shared/missions", ec)) {
    std::string file = entry.path().filename().string();
    if (file.size() < suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    for (std::size_t at = all.find(key); at != std::string::npos; at = all.find(key, at + key.size())) {
      std::size_t colon = all.find(':', at + key.size());
      if (colon == std::string::npos) break;
      float value = std::strtof(all.c_str() + colon + 1, nullptr);
      if (!std::isfinite(value)) continue;
      r.lightest = std::min(r.lightest, value);
      r.heaviest = std::max(r.heaviest, value);
    }
  }
  if (r.heaviest == 0) r = {1, 1};
  return r;
}

inline float colliderFriction(Scene& s, const char* path, float fallback) {
  if (SceneObject* o = s.findPath(path))
    if (auto* box = o->getComponent<BoxCollider>()) return box->friction;
  return fallback;
}

inline void addStrip(Scene& s, const char* name, float x, float friction) {
  SceneObject& g = s.createObject(name);
  g.setActive(false);
  g.transform().setPosition({x, -0.5f, kStripLength / 2 - 100});
  auto& box = g.addComponent<BoxCollider>();
  box.size = {300, 1, kStripLength};
  box.friction = friction;
  g.setActive(true);
}

/// The yard with catalogue vehicle `carId`, tank full, in neutral at its spawn point.
inline std::unique_ptr<Yard> openYard(int carId) {
  auto y = std::make_unique<Yard>();
  std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-bench-XXXXXX").string();
  y->dir = mkdtemp(tmpl.data());
  EngineConfig cfg;
  cfg.dataDir = y->dir;
  cfg.contentDir = findContentDir();
  cfg.echoLog = false;
  y->engine = makeGameEngine(cfg);
  if (!y->engine->openStore()) return nullptr;
  keys::CarId.set(y->engine->prefs(), carId);
  keys::fuel(carId).set(y->engine->prefs(), 100);
  if (!y->engine->assetPacks().retrieveNow("app") || !y->engine->assetPacks().retrieveNow("garage")) return nullptr;
  if (!y->engine->start("DriveTest")) return nullptr;
  Scene& s = y->scene();
  y->roadFriction = colliderFriction(s, "Ground/Road", 1);
  y->snowFriction = colliderFriction(s, "Ground/SnowField", 0.45f);
  y->slopeFriction = colliderFriction(s, "Ground/SnowSlope", 0.35f);
  addStrip(s, "BenchRoad", kStripX, y->roadFriction);
  addStrip(s, "BenchSnow", kSnowStripX, y->snowFriction);
  for (VehicleController* c : s.findAll<VehicleController>())
    if (c->sceneObject().activeInHierarchy()) y->car = c;
  if (!y->car) return nullptr;
  y->root =
      y->car->sceneObject().transform().parent() ? &y->car->sceneObject().transform().parent()->sceneObject() : nullptr;
  if (!y->root) return nullptr;
  for (Rigidbody* b : s.findAll<Rigidbody>())
    // Not a stowed winch hook, which rides kinematic on its crane.
    for (Transform* t = &b->transform(); t && !b->isKinematic; t = t->parent())
      if (&t->sceneObject() == y->root) {
        y->bodies.push_back(b);
        break;
      }
  // The truck's own body first.
  for (std::size_t i = 0; i < y->bodies.size(); ++i)
    if (&y->bodies[i]->sceneObject() == &y->car->sceneObject()) std::swap(y->bodies[0], y->bodies[i]);
  return y;
}

}  // namespace snow::bench
