// The cost of a map with the autopilot driving a whole list, headless, at 60 frames a second:
// logic and physics per frame (median, p99, worst), game seconds per wall second, peak memory.
// Run it on one core for the per-core figures: `taskset -c 2 build/release/bench/missions_bench`.
//
//   missions_bench [--map M] [--vehicle V]      (default map 0, vehicle 0)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/missions_play.h"

int main(int argc, char** argv) {
  using namespace snow::bench;
  int map = 0, vehicle = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (a == "--map" && v >= 0 && v < kMaps) map = v;
    else if (a == "--vehicle" && v >= 0 && v < kVehicles) vehicle = v;
    else {
      std::fprintf(stderr, "usage: missions_bench [--map M] [--vehicle V]\n");
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: missions_bench [--map M] [--vehicle V]\n");
    return 2;
  }
  ListRun r = playList(map, vehicle, 0, true);
  if (!r.error.empty()) {
    std::fprintf(stderr, "missions_bench: %s\n", r.error.c_str());
    return 1;
  }
  std::vector<float> ms = r.frameMs;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms.empty() ? 0.0f : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
  };
  std::printf("map %d (%s), vehicle %d: %d of %d missions finished by the autopilot%s\n", map, kMapScenes[map], vehicle,
              r.finished, r.missions, r.backInGarage ? ", back in the garage" : "");
  std::printf("frames %zu (%.0f s of game time) in %.2f s of wall time: %.0f game seconds per wall second\n", ms.size(),
              r.simSeconds, r.wallSeconds, r.wallSeconds > 0 ? r.simSeconds / r.wallSeconds : 0.0);
  std::printf("logic + physics per 60 Hz frame: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", at(0.5), at(0.99),
              ms.empty() ? 0.0f : ms.back());
  std::printf("peak memory %.0f MB\n", static_cast<double>(r.peakKb) / 1024);
  for (const auto& t : r.trouble) std::printf("  %s\n", t.c_str());
  return r.finished == r.missions ? 0 : 1;
}
