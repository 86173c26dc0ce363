// The engine's frame with idle objects (the cost of walking the scene itself) and the cost
// of instancing many small objects at a scene's start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/component_type.h"
#include "platform/content/content_pack.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow {
namespace {

struct Idle : Component {
  void onFrame() override {}
};
struct IdleStepper : Component {
  void onFrame() override {}
  void onPhysicsStep() override {}
};
struct Passive : Component {};

/// An engine (no log echo) with the classes `add` registers and an empty scene started.
template <class Register>
std::unique_ptr<Engine> benchEngine(Register add) {
  EngineConfig cfg;
  cfg.echoLog = false;
  auto engine = std::make_unique<Engine>(cfg);
  add(engine->registry());
  (void)engine->openStore();
  engine->scenes().startEmpty("Bench");
  return engine;
}

/// Times 60 Hz frames after a first one (where the components' first frames run).
void timeFrames(benchmark::State& state, Engine& engine, int objects) {
  engine.runFrame(1.0f / 60);
  for (auto _ : state) engine.runFrame(1.0f / 60);
  state.counters["objects"] = objects;
}

// Objects whose components run each frame and step but do nothing, one case per count.
void BM_FrameWithIdleObjects(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  auto engine = benchEngine([](ComponentRegistry& r) {
    r.add<Idle>("Idle");
    r.add<IdleStepper>("IdleStepper");
    r.add<Passive>("Passive");
  });
  Scene& s = engine->scene();
  for (int i = 0; i < count; ++i) {
    SceneObject& o = s.createObject("o" + std::to_string(i));
    o.addComponent<Idle>();
    o.addComponent<IdleStepper>();
    o.addComponent<Passive>();
  }
  timeFrames(state, *engine, count);
}
BENCHMARK(BM_FrameWithIdleObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What the idle frame would cost as bare indirect calls to one empty function: a call per
// component and frame, and per stepper and physics step (5 steps in 6 frames at 60 Hz), with
// no engine around them. The idle case above is measured against it, in the same run.
__attribute__((noinline)) void emptyCall(void* p) { benchmark::DoNotOptimize(p); }
void BM_FloorOfIdleObjects(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  struct Entry {
    void* target;
    void (*call)(void*);
  };
  std::vector<std::unique_ptr<Passive>> components(count * 2);
  std::vector<Entry> frame, steps;
  for (std::size_t i = 0; i < count * 2; ++i) {
    components[i] = std::make_unique<Passive>();
    frame.push_back({components[i].get(), &emptyCall});
    if (i % 2) steps.push_back({components[i].get(), &emptyCall});
  }
  void (*volatile call)(void*) = &emptyCall;  // kept from being inlined into the loops
  for (Entry& e : frame) e.call = call;
  for (Entry& e : steps) e.call = call;
  int frameNo = 0;
  for (auto _ : state) {
    if (++frameNo % 6 != 0)
      for (const Entry& e : steps) e.call(e.target);
    for (const Entry& e : frame) e.call(e.target);
  }
  state.counters["objects"] = static_cast<double>(count);
}
BENCHMARK(BM_FloorOfIdleObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Objects whose components override no per-frame moment: the frame's cost should not follow their count.
void BM_FrameWithPassiveObjects(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  auto engine = benchEngine([](ComponentRegistry& r) { r.add<Passive>("Passive"); });
  Scene& s = engine->scene();
  for (int i = 0; i < count; ++i) {
    SceneObject& o = s.createObject("o" + std::to_string(i));
    for (int c = 0; c < 3; ++c) o.addComponent<Passive>();
  }
  timeFrames(state, *engine, count);
}
BENCHMARK(BM_FrameWithPassiveObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// A component with a little work of its own: each class counts in its own steps.
template <int Step>
struct Counter : Component {
  int count = 0;
  void onFrame() override { count += Step; }
};

// Objects with one working component each, of four classes: placed in rows of one class (prefab
// instances, pools) or interleaved (every neighbour of another class).
void BM_FrameWithWorkingObjects(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const bool rows = state.range(1) != 0;
  auto engine = benchEngine([](ComponentRegistry& r) {
    r.add<Counter<1>>("Counter1");
    r.add<Counter<2>>("Counter2");
    r.add<Counter<3>>("Counter3");
    r.add<Counter<5>>("Counter5");
  });
  Scene& s = engine->scene();
  for (int i = 0; i < count; ++i) {
    SceneObject& o = s.createObject("o" + std::to_string(i));
    switch (rows ? i * 4 / count : i % 4) {
      case 0: o.addComponent<Counter<1>>(); break;
      case 1: o.addComponent<Counter<2>>(); break;
      case 2: o.addComponent<Counter<3>>(); break;
      default: o.addComponent<Counter<5>>(); break;
    }
  }
  timeFrames(state, *engine, count);
}
BENCHMARK(BM_FrameWithWorkingObjects)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"objects", "rows"})
    ->Unit(benchmark::kMicrosecond);

/// Switches another component on and off every frame, as a mission marker or a sound might.
struct Toggler : Component {
  Component* other = nullptr;
  void onFrame() override { other->setEnabled(!other->enabled()); }
};

// A scene of objects and a canvas with a button, where one component outside the interface
// switches every frame: the interface's cached walks should not start again for it.
void BM_FrameWithCanvasAndToggle(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  auto engine = benchEngine([](ComponentRegistry& r) {
    r.add<Passive>("Passive");
    r.add<Toggler>("Toggler");
  });
  Scene& s = engine->scene();
  SceneObject& canvas = s.createObject("Canvas", nullptr, true);
  canvas.addComponent(*engine->registry().find("Canvas"));
  SceneObject& button = s.createObject("Button", &canvas, true);
  button.addComponent(*engine->registry().find("Image"));
  button.addComponent(*engine->registry().find("Button"));
  for (int i = 0; i < count; ++i) s.createObject("o" + std::to_string(i)).addComponent<Passive>();
  SceneObject& marker = s.createObject("marker");
  Component& sound = marker.addComponent<Passive>();
  marker.addComponent<Toggler>().other = &sound;
  timeFrames(state, *engine, count);
}
BENCHMARK(BM_FrameWithCanvasAndToggle)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// A small object with a reference into itself, like a pooled decal.
struct Decal : Component {
  Ref<Transform> quad;
  float size = 1;
  static void describe(ClassBuilder<Decal>& b) { b.field("quad", &Decal::quad).field("size", &Decal::size); }
};

constexpr int kInstances = 500;

/// An engine with a pack whose prefab "Decal" is an object with one child.
struct InstancingBench {
  InstancingBench() {
    cfg.echoLog = false;
    engine = std::make_unique<Engine>(cfg);
    engine->registry().add<Decal>("Decal");
    engine->registry().add<Passive>("Passive");
    (void)engine->openStore();
    dir = std::filesystem::temp_directory_path() / ("snowhaul_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "shared");
    std::ofstream(dir / "pack.json") << R"({"name": "bench", "prefabs": {"Decal": "shared/decal.json"}})";
    std::ofstream(dir / "shared/decal.json")
        << R"({"name": "Decal", "components": [{"type": "Decal", "quad": "./Quad", "size": 2}],
      "children": [{"name": "Quad", "components": [{"type": "Passive"}]}]})";
    std::vector<ContentError> errors;
    auto pack = loadContentPack(dir, engine->registry(), nullptr, errors);
    if (!pack) throw std::runtime_error("the benchmark's pack does not load");
    engine->scenes().addPack(std::move(pack));
  }
  ~InstancingBench() { std::filesystem::remove_all(dir); }
  EngineConfig cfg;
  std::unique_ptr<Engine> engine;
  std::filesystem::path dir;
};

void BM_Instantiate500Prefabs(benchmark::State& state) {
  InstancingBench b;
  for (auto _ : state) {
    state.PauseTiming();
    Scene& s = b.engine->scenes().startEmpty("Bench");
    SceneObject& box = s.createObject("Box");
    state.ResumeTiming();
    for (int i = 0; i < kInstances; ++i) benchmark::DoNotOptimize(s.instantiate("Decal", &box));
  }
  state.counters["instances"] = kInstances;
}
BENCHMARK(BM_Instantiate500Prefabs)->Unit(benchmark::kMicrosecond);

void BM_Copy500Objects(benchmark::State& state) {
  InstancingBench b;
  for (auto _ : state) {
    state.PauseTiming();
    Scene& s = b.engine->scenes().startEmpty("Bench");
    SceneObject& box = s.createObject("Box");
    SceneObject* original = s.instantiate("Decal");
    state.ResumeTiming();
    for (int i = 0; i < kInstances; ++i) benchmark::DoNotOptimize(&s.copy(*original, &box));
  }
  state.counters["copies"] = kInstances;
}
BENCHMARK(BM_Copy500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
