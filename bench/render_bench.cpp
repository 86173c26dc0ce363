// The window's frame on the map with the most trees (170 of one mesh and material), drawn
// offscreen at 1280x720: copies in one instanced draw (instanced:1) against one draw each (0),
// seen from the truck as the map starts (overview:0) and from high above, every tree in view (1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/engine_setup.h"
#include "platform/engine.h"
#include "platform/physics/physics_scene.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "platform/window/renderer.h"
#include "platform/window/window.h"

namespace snow {
namespace {

void BM_MapFrameTrees(benchmark::State& state) {
  const bool instancing = state.range(0) != 0, overview = state.range(1) != 0;
  preferOffscreenVideo();
  std::string error;
  auto window = Window::open(
      {.title = "render bench", .width = 64, .height = 64, .resizable = false, .vsync = false, .hidden = true}, error);
  if (!window) return state.SkipWithError(error.c_str());
  std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-bench-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(tmpl.data());
  {
    HeadlessStart start;
    start.dataDir = dir.string();
    start.scene = "Uphill_Optimization";
    start.quiet = true;
    start.screenWidth = 1280;
    start.screenHeight = 720;
    StartedEngine started = startHeadlessEngine(start);
    if (!started.engine) {
      state.SkipWithError(started.error.c_str());
    } else {
      RenderOptions options;
      options.adaptiveResolution = false;
      options.instancing = instancing;
      auto renderer = Renderer::create(*started.engine, options, error);
      if (!renderer) {
        state.SkipWithError(error.c_str());
      } else {
        for (int i = 0; i < 60; ++i) started.engine->runFrame(1.0f / 60);
        Camera* camera = Camera::main(started.engine->scene());
        if (overview && camera) {
          camera->farClip = 2000;
          camera->transform().setPosition({0, 450, -420});
          camera->transform().lookAt({0, 0, 0});
          // Drawn where it stands, not where it last followed the truck to.
          started.engine->scene().physics().drawFollowerAt(camera->sceneObject(), std::nullopt);
        }
        auto frame = [&] {
          (void)renderer->drawOffscreen(1280, 720);
          renderer->finish();
        };
        frame();
        for (auto _ : state) frame();
        state.counters["drawCalls"] = renderer->stats().drawCalls;
        state.counters["drawItems"] = renderer->stats().drawItems;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_MapFrameTrees)
    ->ArgNames({"instanced", "overview"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
