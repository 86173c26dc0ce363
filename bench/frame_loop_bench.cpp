// The engine's frame with a thousand idle objects: the cost of walking the scene itself.
#include <benchmark/benchmark.h>

#include "platform/component_type.h"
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

void BM_FrameWithThousandIdleObjects(benchmark::State& state) {
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine engine(cfg);
  engine.registry().add<Idle>("Idle");
  engine.registry().add<IdleStepper>("IdleStepper");
  engine.registry().add<Passive>("Passive");
  (void)engine.openStore();
  Scene& s = engine.scenes().startEmpty("Bench");
  for (int i = 0; i < 1000; ++i) {
    SceneObject& o = s.createObject("o" + std::to_string(i));
    o.addComponent<Idle>();
    o.addComponent<IdleStepper>();
    o.addComponent<Passive>();
  }
  engine.runFrame(1.0f / 60);
  for (auto _ : state) engine.runFrame(1.0f / 60);
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_FrameWithThousandIdleObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
