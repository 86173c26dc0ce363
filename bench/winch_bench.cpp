// The cost of a frame with the winch pulling: the recovery truck stuck in the first snow hole of
// map 0 with the hook on the hole's tree and the cable wound taut, seven wheels painting tracks
// (its four, a second rear axle and one more wheel copied from them, each with its wheel painter,
// and one painter stamping all seven at once with its per-wheel log line) and the HUD bar open.
// Each pull starts again from the hole; the frames timed are those with the winch locked and
// pulling. Logic and physics per 60 Hz frame, headless, the save store in memory. Run it on one
// core: `taskset -c 2 build/release/bench/winch_bench`.
//
//   winch_bench [--pulls N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/asset_pack_delivery.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/rope.h"
#include "platform/physics/wheel_collider.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/transform.h"
#include "platform/ui/slider.h"
#include "vehicle/CranePhysc.h"
#include "vehicle/GrapplingHook.h"
#include "vehicle/HookRay.h"
#include "vehicle/HudManager.h"
#include "vehicle/HudToggler.h"
#include "weather/DrawWithMouse.h"
#include "weather/SnowHeightMap.h"

namespace snow::bench {
namespace {

constexpr int kRecovery = 4;
constexpr float kFrame = 1.0f / 60;
constexpr const char* kMap = "Level_0_lightmap_progress";

int fail(const std::string& why) {
  std::fprintf(stderr, "winch_bench: %s\n", why.c_str());
  return 1;
}

int run(int pulls) {
  EngineConfig cfg;
  cfg.echoLog = false;
  cfg.contentDir = findContentDir();
  auto engine = makeGameEngine(cfg);
  engine->device().screenWidth = 1280;
  engine->device().screenHeight = 720;
  if (!engine->openStore()) return fail("cannot open the save store");
  engine->prefs().setInt("CarID", kRecovery);
  engine->prefs().setFloat("Fuel" + std::to_string(kRecovery), 100);
  if (!engine->assetPacks().retrieveNow("app") || !engine->assetPacks().retrieveNow("garage") || !engine->start(kMap))
    return fail(std::string("cannot start ") + kMap);
  for (const auto& pack : engine->scenes().packs()) pack->waitForRestOfCheck();
  auto frames = [&](float seconds) {
    for (long i = 0; i < std::lround(seconds / kFrame); ++i) engine->runFrame(kFrame);
  };
  frames(0.5f);

  Scene& s = engine->scene();
  SceneObject* hole = s.find("Ground/SnowFields/SnowHole0");
  SceneObject* tree = s.find("Ground/Trees/HoleTree0");
  SceneObject* body = s.find("Vehicle" + std::to_string(kRecovery) + "/Body");
  SceneObject* game = s.find("GameEngine");
  if (!hole || !tree || !body || !game) return fail("the map has no hole, tree, recovery truck or GameEngine");
  Rigidbody& truck = *body->getComponent<Rigidbody>();
  auto* cranePtr = game->getComponent<CranePhysc>();
  auto* hud = s.findFirst<HudManager>();
  if (!cranePtr || !hud) return fail("no winch or HUD on the map");
  CranePhysc& crane = *cranePtr;

  // Seven wheels: a second rear axle and one wheel on the centre line, copied from the rear pair
  // with their painters.
  SceneObject* rearL = s.find(body->path() + "/Wheel1L");
  SceneObject* rearR = s.find(body->path() + "/Wheel1R");
  if (!rearL || !rearR) return fail("the recovery truck has no rear wheels");
  const Vec3 left = rearL->transform().localPosition(), right = rearR->transform().localPosition();
  const Vec3 ahead{0, 0, 1.3f};
  for (auto [from, at] : {std::pair{rearL, left + ahead}, std::pair{rearR, right + ahead},
                          std::pair{rearL, Vec3{0, left.y, left.z} + ahead * 2}})
    s.copy(*from, body).transform().setLocalPosition(at);
  auto& pattern = body->addComponent<DrawWithMousePattern>();
  for (WheelCollider* w : body->getComponentsInChildren<WheelCollider>()) pattern.Wheels.emplace_back(w);
  pattern._brushSize = 1.2f;
  pattern._brushStrength = 0.6f;
  if (pattern.Wheels.size() != 7) return fail("expected seven wheels, got " + std::to_string(pattern.Wheels.size()));
  // Open to stay: left alone the bar slides away after its 20 s.
  if (!hud->_ht || !hud->_ht->Open) hud->ToggleHudBar();
  if (hud->_ht) hud->_ht->permanent = true;

  auto putInHole = [&] {
    truck.setPosition(hole->transform().transformPoint({0, -1.1f, 0}));
    truck.setRotation(hole->transform().rotation());
    truck.setVelocity({});
  };
  putInHole();
  frames(2);

  // The hook taken from the crane, carried to the tree and hooked on, as on foot.
  Transform& probe = crane._hookray->transform();
  probe.setParent(nullptr);
  probe.setPosition(crane.Origin->transformPoint({1, -0.4f, -1.2f}));
  probe.lookAt(crane._Hook->position());
  frames(0.1f);
  crane.GrabHook();
  const Vec3 bark = tree->transform().transformPoint({0, 1.5f, 0});
  const Vec3 from = probe.position(), to = bark + (from - bark).normalized() * 1.5f;
  for (float t = 0; t <= 1; t += 1.5f * kFrame / distance(from, to)) {
    probe.setPosition(from + (to - from) * t);
    probe.lookAt(bark);
    engine->runFrame(kFrame);
  }
  frames(0.5f);
  if (crane._hookray->_key != "Tree" || !crane.Holding) return fail("the hook did not reach the tree");
  crane.AttachDetach();
  probe.setPosition({0, -40, 0});
  frames(1);
  crane._hookSlider->setValue(1);
  for (int i = 0; i < 60 * 15 && !crane.locked; ++i) engine->runFrame(kFrame);
  if (!crane.locked) return fail("the winch did not lock");
  if (!hud->_ht || !hud->_ht->Open) return fail("the HUD bar is not open");

  std::vector<float> ms;
  const std::size_t linesBefore = engine->log().dropped() + engine->log().lines().size();
  const auto wall0 = std::chrono::steady_clock::now();
  for (int p = 0; p < pulls; ++p) {
    // Out of the hole and 3 m on, or the winch gave up: back in the hole for the next pull.
    for (int i = 0; i < 60 * 10 && crane.Attached; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      engine->runFrame(kFrame);
      if (crane.locked)
        ms.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count());
      if (hole->transform().inverseTransformPoint(truck.position()).y > 0 &&
          distance(hole->transform().position(), truck.position()) > 3)
        break;
    }
    if (!crane.Attached) return fail("the hook came off during pull " + std::to_string(p + 1));
    putInHole();
    engine->runFrame(kFrame);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const std::size_t lines = engine->log().dropped() + engine->log().lines().size() - linesBefore;
  if (ms.empty()) return fail("no frame had the winch locked");
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d pulls out of the hole, %zu frames with the winch locked and pulling (%.1f s of wall time)\n", pulls,
              ms.size(), wall);
  const auto* map = hole->getComponent<SnowHeightMap>();
  std::printf(
      "seven painting wheels, %zu log lines (%.1f a frame), %ld texels of the hole pressed, the rope at %.2f m\n",
      lines, static_cast<double>(lines) / static_cast<double>(ms.size()), map ? map->pressedTexels() : 0L,
      crane._grapling->restLength());
  std::printf("logic + physics per 60 Hz frame: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", at(0.5), at(0.99),
              ms.back());
  std::printf("peak memory %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}

}  // namespace
}  // namespace snow::bench

int main(int argc, char** argv) {
  int pulls = 20;
  if (argc == 3 && std::string(argv[1]) == "--pulls" && std::atoi(argv[2]) > 0) pulls = std::atoi(argv[2]);
  else if (argc != 1) {
    std::fprintf(stderr, "usage: winch_bench [--pulls N]\n");
    return 2;
  }
  return snow::bench::run(pulls);
}
