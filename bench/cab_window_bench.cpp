// The window's frame in the recovery truck's cab on map 0: the truck driven down into the first
// snow hole, its tracks pressed into the hole's displaced snow, the HUD bar open to stay and the
// cab view on, at 1280x720 as the game's window loop draws it (the engine's frame with its
// drawing, the swap and the wait for the GL to finish), on a fresh data folder so the device's
// first-run settings apply. `--outside` keeps the follow camera instead. Software GL on two
// cores, as the window is measured:
//
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 taskset -c 4,5 build/release/bench/cab_window_bench
//
//   cab_window_bench [--seconds S] [--outside] [--picture FILE.png]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "missions/CameraToggle.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/window/pass_timer.h"
#include "platform/window/renderer.h"
#include "platform/window/window.h"
#include "vehicle/HudManager.h"
#include "vehicle/HudToggler.h"
#include "vehicle/VehicleController.h"
#include "weather/SnowHeightMap.h"

namespace snow::bench {
namespace {

constexpr int kRecovery = 4, kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60;

int fail(const std::string& why) {
  std::fprintf(stderr, "cab_window_bench: %s\n", why.c_str());
  return 1;
}

int run(double seconds, bool outside, const std::string& picture, const std::filesystem::path& dir) {
  {
    // What a player who owns the recovery truck has saved.
    Log log;
    auto store = PrefsStore::open(dir, log);
    if (!store) return fail("cannot open a save store in " + dir.string());
    store->setInt("CarID", kRecovery);
    store->setFloat("Fuel" + std::to_string(kRecovery), 100);
    for (const char* licence : {"B", "C"}) store->setInt(licence, 1);
    store.reset();
  }
  preferOffscreenVideo();
  std::string error;
  auto window = Window::open(
      {.title = "cab bench", .width = kWidth, .height = kHeight, .resizable = false, .vsync = false, .hidden = true},
      error);
  if (!window) return fail(error);
  HeadlessStart start;
  start.dataDir = dir.string();
  start.scene = "Level_0_lightmap_progress";
  start.quiet = true;
  start.screenWidth = kWidth;
  start.screenHeight = kHeight;
  StartedEngine started = startHeadlessEngine(start);
  if (!started.engine) return fail(started.error);
  Engine& engine = *started.engine;
  RenderOptions options;
  options.passByPassEvery = 20;  // as with the window's --stats
  auto renderer = Renderer::create(engine, options, error);
  if (!renderer) return fail(error);

  auto frames = [&](float s) {
    for (long i = 0; i < std::lround(s / kFrame); ++i) engine.runFrame(kFrame);
  };
  frames(0.5f);
  Scene& s = engine.scene();
  SceneObject* hole = s.find("Ground/SnowFields/SnowHole0");
  SceneObject* body = s.find("Vehicle" + std::to_string(kRecovery) + "/Body");
  auto* cam = s.findFirst<CameraToggle>();
  auto* hud = s.findFirst<HudManager>();
  if (!hole || !body || !cam || !hud) return fail("no snow hole, recovery truck, camera button or HUD on map 0");
  Rigidbody& truck = *body->getComponent<Rigidbody>();
  VehicleController& car = *body->getComponent<VehicleController>();
  // On the hole's apron, driven down into it on full gas: its tracks in the snow ahead.
  truck.setPosition(hole->transform().transformPoint({0, 0.5f, -20}));
  truck.setRotation(hole->transform().rotation());
  truck.setVelocity({});
  frames(1);
  car.direction = 1;
  for (int i = 0; i < 5 * 60; ++i) {
    car.setThrottle(1);
    engine.runFrame(kFrame);
  }
  car.setThrottle(0);
  frames(1);
  // The truck turned round to face its own tracks, from the cab.
  truck.setRotation(Quat::angleAxis(180, Vec3::up()) * truck.rotation());
  truck.setVelocity({});
  frames(1);
  if (!hud->_ht || !hud->_ht->Open) hud->ToggleHudBar();
  if (hud->_ht) hud->_ht->permanent = true;
  if (!outside) cam->ToggleCamera();
  const auto* map = hole->getComponent<SnowHeightMap>();

  engine.onRender = [&] { renderer->draw(kWidth, kHeight); };
  std::vector<double> ms;
  long passByPass = 0;
  const long total = std::lround(seconds / kFrame);
  for (long i = 0; i < total; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.runFrame(kFrame);
    window->swap();
    renderer->finish();
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    renderer->frameTook(took);
    if (renderer->lastFramePassByPass()) ++passByPass;
    else ms.push_back(took);
  }
  if (!picture.empty() && !renderer->saveScreenshot(picture)) return fail("cannot save " + picture);
  engine.onRender = nullptr;
  if (ms.empty()) return fail("no frame was timed");
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::printf("%s, %s view, %ld texels of the hole's snow pressed\n", window->glDescription().c_str(),
              cam->inside() ? "cab" : "follow", map ? map->pressedTexels() : 0L);
  std::printf(
      "frame time over %zu frames (%ld more drawn pass by pass): median %.1f ms, p95 %.1f ms, p99 %.1f ms, "
      "max %.1f ms\n",
      ms.size(), passByPass, at(0.5), at(0.95), at(0.99), ms.back());
  std::printf("last frame: %d draw calls, %zu triangles, world at %.2f of the screen\n", renderer->stats().drawCalls,
              renderer->stats().triangles, static_cast<double>(renderer->stats().renderScale));
  const std::string passes = renderer->passTimes().report();
  if (!passes.empty()) std::printf("%s\n", passes.c_str());
  renderer.reset();
  return 0;
}

}  // namespace
}  // namespace snow::bench

int main(int argc, char** argv) {
  double seconds = 10;
  bool outside = false;
  std::string picture;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc && std::atof(argv[i + 1]) > 0) seconds = std::atof(argv[++i]);
    else if (a == "--outside") outside = true;
    else if (a == "--picture" && i + 1 < argc) picture = argv[++i];
    else {
      std::fprintf(stderr, "usage: cab_window_bench [--seconds S] [--outside] [--picture FILE.png]\n");
      return 2;
    }
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-cab-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(tmpl.data());
  const int code = snow::bench::run(seconds, outside, picture, dir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return code;
}
