// The garage's logic per frame, idle and with every panel moving, and the map table's rebuild,
// on the game's own garage scene.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/engine_setup.h"
#include "garage/GarageEngine.h"
#include "garage/MenuElementMover.h"
#include "garage/MenuStrecher.h"
#include "garage/WindowToggler.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"

namespace snow {
namespace {

/// The garage scene, past its start, with the vehicle catalogue shown (section 2) and at rest.
struct Garage {
  std::filesystem::path dir;
  StartedEngine started;
  GarageEngine* g = nullptr;
  Garage() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    HeadlessStart start;
    start.dataDir = dir.string();
    start.scene = "Garage";
    start.quiet = true;
    started = startHeadlessEngine(start);
    if (!started.engine) return;
    run(5);
    g = started.engine->scene().findFirst<GarageEngine>();
    if (!g) return;
    g->SectionPicker(2);
    g->PickStartCar();
    run(120);
  }
  ~Garage() {
    started.engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) started.engine->runFrame(1.0f / 60);
  }
  /// One frame as a paced game runs it: the save's writer thread has finished the last frame's
  /// commit, so the frame's end does not wait for it (frames back to back measure the disk).
  void pacedFrame(benchmark::State& state) {
    state.PauseTiming();
    started.engine->prefs().flush();
    state.ResumeTiming();
    run(1);
  }
};

void BM_GarageIdleFrame(benchmark::State& state) {
  Garage garage;
  if (!garage.g) return state.SkipWithError("the garage did not start");
  for (auto _ : state) garage.pacedFrame(state);
}
BENCHMARK(BM_GarageIdleFrame)->Unit(benchmark::kMicrosecond);

// The same frame and its save, until the writer thread has committed it (the fuel clock writes
// "Fuel" and "Timer" every frame while the shown vehicle is not full): what the disk adds,
// off the main thread in a paced game.
void BM_GarageIdleFrameAndItsCommit(benchmark::State& state) {
  Garage garage;
  if (!garage.g) return state.SkipWithError("the garage did not start");
  for (auto _ : state) {
    garage.run(1);
    garage.started.engine->prefs().flush();
  }
}
BENCHMARK(BM_GarageIdleFrameAndItsCommit)->Unit(benchmark::kMicrosecond);

// Every slide, stretch and window in motion: a frame halfway through each.
void BM_GarageFrameEveryPanelMoving(benchmark::State& state) {
  Garage garage;
  if (!garage.g) return state.SkipWithError("the garage did not start");
  Scene& scene = garage.started.engine->scene();
  auto movers = scene.findAll<MenuElementMover>();
  auto strechers = scene.findAll<MenuStrecher>();
  auto windows = scene.findAll<WindowToggler>();
  bool closing = false;
  for (auto _ : state) {
    state.PauseTiming();
    closing = !closing;
    for (auto* m : movers) {
      m->lerper = 0.5f;
      m->Move(closing);
    }
    for (auto* s : strechers) {
      s->lerper = 0.5f;
      s->Move(closing);
    }
    for (auto* w : windows) {
      w->Lerper = 0.5f;
      w->Opening = !closing;
      w->setEnabled(true);
    }
    state.ResumeTiming();
    garage.pacedFrame(state);
  }
  state.counters["panels"] = static_cast<double>(movers.size() + strechers.size() + windows.size());
}
BENCHMARK(BM_GarageFrameEveryPanelMoving)->Unit(benchmark::kMicrosecond);

// 7 vehicles x 4 maps x 16 missions: the map summaries and the selected map's 16 buttons.
void BM_InitMapTable(benchmark::State& state) {
  Garage garage;
  if (!garage.g) return state.SkipWithError("the garage did not start");
  for (auto _ : state) {
    garage.g->InitMapTable();
    state.PauseTiming();
    garage.run(1);  // frees the buttons the rebuild replaced
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitMapTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
