// One wheel's stamp on a 1024 x 1024 float height map: pressed under the brush only, against
// the pass that copies the whole map and draws all of it back. Both leave the same texels
// (tests/weather/snow_tracks_test.cpp); the ratio of the two is the figure.
#include <benchmark/benchmark.h>

#include "weather/SnowHeightMap.h"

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

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
