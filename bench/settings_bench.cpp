// The settings screen's apply cost per control: a change as a finger makes it (the control's
// value, its handler, the effect and the saved key), on map 0's pause menu with its lights, its
// camera and its post-processing volume. The frame's commit of the save is not part of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/engine_setup.h"
#include "core/MenuEngine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/controls.h"
#include "settings/Settings.h"

namespace snow {
namespace {

constexpr const char* kScreen = "Canvas/PauseLayer/PauseMenu/Settings";

/// Map 0 with its pause menu's settings screen open and ready, on a device allowed every preset.
struct Screen {
  std::filesystem::path dir;
  StartedEngine started;
  Settings* settings = nullptr;
  Screen() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    HeadlessStart start;
    start.dataDir = dir.string();
    start.scene = "Level_0_lightmap_progress";
    start.quiet = true;
    start.deviceOverrides = {{"cpu-mhz", "2600"}};
    started = startHeadlessEngine(start);
    if (!started.engine) return;
    started.engine->prefs().setInt("_qlimit", 3);
    run(30);
    // Opened as a player opens it: paused, then OPTIONS.
    auto* menu = started.engine->scene().findFirst<MenuEngine>();
    SceneObject* o = started.engine->scene().findPath(kScreen);
    if (!menu || !o) return;
    menu->TogglePause();
    menu->ToggleOptions();
    run(3);
    settings = o->getComponent<Settings>();
    if (settings && !settings->_self) settings = nullptr;
  }
  ~Screen() {
    started.engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) started.engine->runFrame(1.0f / 60);
  }
};

/// Flips a toggle on and off by its change (each iteration is one change).
void toggleBench(benchmark::State& state, Ref<Toggle> Settings::*control) {
  Screen s;
  if (!s.settings) return state.SkipWithError("the settings screen did not open");
  Toggle& t = *(s.settings->*control);
  for (auto _ : state) t.setIsOn(!t.isOn());
  state.SetItemsProcessed(state.iterations());
}

/// Moves a slider between two values.
void sliderBench(benchmark::State& state, Ref<Slider> Settings::*control, float a, float b) {
  Screen s;
  if (!s.settings) return state.SkipWithError("the settings screen did not open");
  Slider& slider = *(s.settings->*control);
  bool flip = false;
  for (auto _ : state) slider.setValue((flip = !flip) ? a : b);
  state.SetItemsProcessed(state.iterations());
}

void BM_Shadows(benchmark::State& s) { toggleBench(s, &Settings::shadow); }
void BM_ColourLookup(benchmark::State& s) { toggleBench(s, &Settings::_lut); }
void BM_DepthOfField(benchmark::State& s) { toggleBench(s, &Settings::bloom); }
void BM_AntiAliasing(benchmark::State& s) { toggleBench(s, &Settings::_aa); }
void BM_FullSnow(benchmark::State& s) { toggleBench(s, &Settings::SnowToggle); }
void BM_Volume(benchmark::State& s) { sliderBench(s, &Settings::AudioSlider, 0.2f, 0.8f); }
void BM_ShadowDistance(benchmark::State& s) { sliderBench(s, &Settings::shadowDistance, 10, 30); }
void BM_RenderScale(benchmark::State& s) { sliderBench(s, &Settings::RenderScale, 0.4f, 0.9f); }
void BM_Detail(benchmark::State& s) { sliderBench(s, &Settings::_loder, 0.3f, 0.8f); }
void BM_PresetSlider(benchmark::State& s) { sliderBench(s, &Settings::preset, 1, 2); }

void BM_TextureQuality(benchmark::State& state) {
  Screen s;
  if (!s.settings) return state.SkipWithError("the settings screen did not open");
  Dropdown& d = *s.settings->TextQual;
  for (auto _ : state) d.setValue(d.value() == 1 ? 2 : 1);
  state.SetItemsProcessed(state.iterations());
}

void BM_SteeringMethod(benchmark::State& state) {
  Screen s;
  if (!s.settings) return state.SkipWithError("the settings screen did not open");
  int i = 0;
  for (auto _ : state) s.settings->SteerMethodChange(i++ % 3);
  state.SetItemsProcessed(state.iterations());
}

/// A whole preset applied (every toggle and slider it sets, through their handlers), between
/// the cheapest and the dearest so that each application changes every control.
void BM_ApplyPreset(benchmark::State& state) {
  Screen s;
  if (!s.settings) return state.SkipWithError("the settings screen did not open");
  Slider& preset = *s.settings->preset;
  bool flip = false;
  for (auto _ : state) {
    preset.setValue((flip = !flip) ? 0.0f : 3.0f);
    s.settings->ChangePreset();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Shadows);
BENCHMARK(BM_ColourLookup);
BENCHMARK(BM_DepthOfField);
BENCHMARK(BM_AntiAliasing);
BENCHMARK(BM_FullSnow);
BENCHMARK(BM_Volume);
BENCHMARK(BM_ShadowDistance);
BENCHMARK(BM_RenderScale);
BENCHMARK(BM_Detail);
BENCHMARK(BM_PresetSlider);
BENCHMARK(BM_TextureQuality);
BENCHMARK(BM_SteeringMethod);
BENCHMARK(BM_ApplyPreset);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
