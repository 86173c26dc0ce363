// The cost of a map with the autopilot driving a whole list, headless, at 60 frames a second:
// logic and physics per frame (median, p99, worst), game seconds per wall second, peak memory.
// Run it on one core for the per-core figures: `taskset -c 2 build/release/bench/missions_bench`.
//
//   missions_bench [--map M] [--vehicle V] [--save disk|memory]
//
// Default map 0, vehicle 0, the save store on disk as the game has it (every frame commits, and
// waits for the frame before to be on disk); with memory the frames hold only logic and physics.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/missions_play.h"

int main(int argc, char** argv) {
  using namespace snow::bench;
  int map = 0, vehicle = 0;
  bool disk = true;
  auto usage = [] {
    std::fprintf(stderr, "usage: missions_bench [--map M] [--vehicle V] [--save disk|memory]\n");
    return 2;
  };
  if (argc % 2 == 0) return usage();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], value = argv[i + 1];
    const int v = std::atoi(value.c_str());
    if (a == "--map" && v >= 0 && v < kMaps) map = v;
    else if (a == "--vehicle" && v >= 0 && v < kVehicles) vehicle = v;
    else if (a == "--save" && (value == "disk" || value == "memory")) disk = value == "disk";
    else return usage();
  }
  ListRun r = playList(map, vehicle, disk, 0, true);
  if (!r.error.empty()) {
    std::fprintf(stderr, "missions_bench: %s\n", r.error.c_str());
    return 1;
  }
  std::vector<float> ms = r.frameMs;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms.empty() ? 0.0f : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
  };
  std::printf("map %d (%s), vehicle %d, save store %s: %d of %d missions finished by the autopilot%s\n", map,
              kMapScenes[map], vehicle, disk ? "on disk" : "in memory", r.finished, r.missions,
              r.backInGarage ? ", back in the garage" : "");
  std::printf("frames %zu (%.0f s of game time) in %.2f s of wall time: %.0f game seconds per wall second\n", ms.size(),
              r.simSeconds, r.wallSeconds, r.wallSeconds > 0 ? r.simSeconds / r.wallSeconds : 0.0);
  std::printf("logic + physics per 60 Hz frame: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", at(0.5), at(0.99),
              ms.empty() ? 0.0f : ms.back());
  std::printf("peak memory %.0f MB\n", static_cast<double>(r.peakKb) / 1024);
  // Where the slowest frames fell, to tell a stall of the game from one of the machine.
  std::vector<std::size_t> order(r.frameMs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const std::size_t worst = std::min<std::size_t>(5, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(worst), order.end(),
                    [&](std::size_t a, std::size_t b) { return r.frameMs[a] > r.frameMs[b]; });
  std::printf("slowest frames:");
  for (std::size_t i = 0; i < worst; ++i)
    std::printf(" %.1f ms at %.1f s", r.frameMs[order[i]], static_cast<double>(order[i]) * kFrameTime);
  std::printf("\n");
  for (const auto& t : r.trouble) std::printf("  %s\n", t.c_str());
  return r.finished == r.missions ? 0 : 1;
}
