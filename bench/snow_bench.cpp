// One wheel's stamp on a 1024 x 1024 float height map: pressed under the brush only, against
// the pass that copies the whole map and draws all of it back. Both leave the same texels
// (tests/weather/snow_tracks_test.cpp); the ratio of the two is the figure.
//
// The texture painter's stamp: a brush sprite laid on its 256 x 256 canvas (made, or taken from
// the pool) and the canvas camera's picture brought up to date; and its bake of a canvas with a
// full pool in play into the 256 x 256 static texture.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "platform/content/content_pack.h"
#include "platform/engine.h"
#include "platform/render/canvas_camera.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "weather/SnowHeightMap.h"
#include "weather/TexturePainter.h"

namespace snow {
namespace {

/// A cap-sized brush (the largest a wheel paints at 60 frames a second) wandering over the map,
/// so each stamp presses fresh snow.
TrackBrush wheelAt(int i) {
  const float u = 0.05f + 0.9f * static_cast<float>((i * 37) % 1000) / 1000.0f;
  const float v = 0.05f + 0.9f * static_cast<float>((i * 91) % 1000) / 1000.0f;
  return {{u, v}, 1.625f, 0.8f};
}

void BM_StampUnderTheBrush(benchmark::State& state) {
  RenderTexture map("Height", track::kHeightMapSize, track::kHeightMapSize);
  int i = 0;
  for (auto _ : state) {
    const TrackBrush b = wheelAt(i++);
    track::stamp(map, {&b, 1});
    benchmark::DoNotOptimize(map.pixels().data());
  }
}
BENCHMARK(BM_StampUnderTheBrush);

void BM_StampWholeTexturePass(benchmark::State& state) {
  RenderTexture map("Height", track::kHeightMapSize, track::kHeightMapSize);
  int i = 0;
  for (auto _ : state) {
    const TrackBrush b = wheelAt(i++);
    track::stampWhole(map, {&b, 1});
    benchmark::DoNotOptimize(map.pixels().data());
  }
}
BENCHMARK(BM_StampWholeTexturePass)->Unit(benchmark::kMillisecond);

/// A map's canvas as the map generator makes it, with a painter that owns it.
struct Canvas {
  Canvas() {
    EngineConfig cfg;
    cfg.echoLog = false;
    engine = std::make_unique<Engine>(cfg);
    engine->registry().add<TexturePainter>("TexturePainter");
    if (!engine->openStore()) throw std::runtime_error("no save store");
    std::vector<ContentError> errors;
    const char* decal = R"({"name": "Brush", "layer": 13, "components": [
        {"type": "CanvasSprite", "size": [0.02, 0.02], "shape": "Round", "color": [0.6, 0.6, 0.6, 1]}]})";
    engine->scenes().addPack(loadContentPackFromTexts(
        {{"pack.json", R"({"name": "garage", "prefabs": {"TexturePainter-Instances/DecalEntity": "d.json"}})"},
         {"d.json", decal}},
        engine->registry(), nullptr, errors));
    engine->scenes().startEmpty("Bench");
    Scene& s = engine->scene();
    SceneObject& root = s.createObject("SnowCanvas");
    root.transform().setPosition({0, -2000, 0});
    SceneObject& cam = s.createObject("CanvasCam", &root);
    cam.transform().setLocalPosition({0, 0, -1});
    camera = &cam.addComponent<CanvasCamera>();
    camera->targetTexture = &target;
    camera->cullingMask = 1 << 13;
    SceneObject& quad = s.createObject("Base", &root);
    quad.layer = 13;
    auto& sprite = quad.addComponent<CanvasSprite>();
    sprite.blend = CanvasSprite::Blend::Replace;
    sprite.order = -1;
    sprite.material = &base;
    base.setTexture(material_property::kBaseMap, &flat);
    container = &s.createObject("Brushes", &root);
    SceneObject& truck = s.createObject("Truck");
    painter = &truck.addComponent<TexturePainter>();
    painter->canvasCam = camera;
    painter->canvasTexture = &target;
    painter->baseMaterial = &base;
    painter->brushContainer = container;
    engine->runFrame(1.0f / 60);  // the painter's first frame fills its pool
  }
  /// Canvas point of stamp `i`, wandering over the canvas.
  static Vec3 at(int i) {
    return {0.45f * static_cast<float>((i * 37) % 1000) / 500.0f - 0.45f,
            0.45f * static_cast<float>((i * 91) % 1000) / 500.0f - 0.45f, 0};
  }
  std::unique_ptr<Engine> engine;
  Texture target{"SnowCanvasTexture", 256, 256, Color{0, 0, 0, 1}};
  Texture flat{"SnowSurfaceHeight", 256, 256, Color{0, 0, 0, 0}};
  Material base{"SnowCanvasBase", "Unlit"};
  CanvasCamera* camera = nullptr;
  SceneObject* container = nullptr;
  TexturePainter* painter = nullptr;
};

void BM_CanvasStampMade(benchmark::State& state) {
  Canvas c;
  Scene& s = c.engine->scene();
  int i = 0;
  for (auto _ : state) {
    SceneObject* b = s.instantiate(TexturePainter::kDecalEntity, c.container);
    b->transform().setLocalPosition(Canvas::at(i++));
    c.camera->Render();
    if (i % TexturePainter::kPoolSize == 0) {
      state.PauseTiming();
      s.destroyChildren(*c.container);
      c.engine->runFrame(1.0f / 60);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CanvasStampMade)->Unit(benchmark::kMicrosecond);

void BM_CanvasStampPooled(benchmark::State& state) {
  Canvas c;
  int i = 0;
  for (auto _ : state) {
    SceneObject& e = *c.painter->brushBox[static_cast<std::size_t>(i % TexturePainter::kPoolSize)];
    e.transform().setLocalPosition(Canvas::at(i++));
    e.setActive(true);
    c.camera->Render();
    if (i % TexturePainter::kPoolSize == 0) {
      state.PauseTiming();
      c.painter->SaveTexture();
      c.camera->Render();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CanvasStampPooled)->Unit(benchmark::kMicrosecond);

void BM_Bake(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < TexturePainter::kPoolSize; ++i) {
      SceneObject& e = *c.painter->brushBox[static_cast<std::size_t>(i)];
      e.transform().setLocalPosition(Canvas::at(i));
      e.setActive(true);
    }
    c.camera->Render();
    state.ResumeTiming();
    c.painter->SaveTexture();
    // The canvas drawn afresh from the new base, as the next frame does.
    c.camera->Render();
  }
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
