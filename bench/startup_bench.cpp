// The program's start-up on the real content, as a player meets it: from nothing to the first
// scene after start-up (the driving course on a fresh install) running, and the program ended.
// Cold: a fresh data folder, so the content version was never checked; warm: it was checked
// whole before.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/engine_setup.h"
#include "platform/content/content_pack.h"
#include "platform/content/scene_check.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow {
namespace {

std::filesystem::path freshDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-startup-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
  return tmpl;
}

/// Starts as `snowhaul run` does and runs frames until start-up has handed over (bounded).
StartedEngine startUp(const std::filesystem::path& dataDir) {
  HeadlessStart start;
  start.dataDir = dataDir.string();
  start.quiet = true;
  start.nowUnixMicros = 1'798'012'800'000'000;  // a fixed morning, so every start is the same
  StartedEngine s = startHeadlessEngine(start);
  if (!s.engine) throw std::runtime_error("start-up failed: " + s.error);
  for (int frame = 0; frame < 600; ++frame) {
    const std::string& name = s.engine->scene().name();
    if (name == "TutorialScene" || name == "Garage") return s;
    s.engine->runFrame(1.0f / 60);
  }
  throw std::runtime_error("start-up did not hand over in 600 frames");
}

void BM_StartUpCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::path dir = freshDir();
    state.ResumeTiming();
    startUp(dir);
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpCold)->Unit(benchmark::kMillisecond);

void BM_StartUpWarm(benchmark::State& state) {
  std::filesystem::path dir = freshDir();
  {
    // As a first session that lasted long enough for the rest of the check to finish.
    StartedEngine first = startUp(dir);
    NamedPacks packs;
    for (const auto& pack : first.engine->scenes().packs()) packs.emplace_back(pack->name(), pack.get());
    SceneCheck check(*first.engine, packs);
    for (const auto& [name, pack] : packs)
      if (!check.runAll(*pack)) throw std::runtime_error("the content does not pass the check");
  }
  for (auto _ : state) startUp(dir);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartUpWarm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
