#pragma once
// One mission list played to its end by the autopilot, headless, as the game loads the map:
// shared by the every-list table and the mission benchmark.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "core/prefs_store.h"
#include "missions/Autopilot.h"
#include "missions/QuestManger.h"
#include "platform/asset_pack_delivery.h"
#include "platform/content/content_pack.h"
#include "platform/content/scene_check.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "vehicle/VehicleController.h"

namespace snow::bench {

/// The map catalogue's scenes, by map index.
inline const char* const kMapScenes[] = {"Level_0_lightmap_progress", "Uphill_Optimization", "village_env_optimized",
                                         "Mountain_to_field_Optimised"};
constexpr int kMaps = 4, kVehicles = 7;
constexpr float kFrameTime = 1.0f / 60;
constexpr double kStuck = 600;     // s of game time
constexpr float kRefuelBelow = 5;  // fuel units

struct ListRun {
  int map = 0, vehicle = 0;
  int missions = 0;  ///< the list's length
  int finished = 0;  ///< completion keys stored
  double simSeconds = 0, wallSeconds = 0;
  bool backInGarage = false;  ///< the autopilot left for the garage with the list done
  int refuels = 0;            ///< times the tank was filled up on the way
  Autopilot::Tally tally;
  std::vector<std::string> trouble;
  std::string error;
  /// ms of logic and physics per frame, when asked for.
  std::vector<float> frameMs;
  long peakKb = 0;  ///< the process's peak resident memory so far
};

/// Plays the list of `vehicle` on `map` from its first mission with every vehicle, licence and
/// map owned and a full tank, until the autopilot is back in the garage, `simCap` seconds of game
/// time have passed (`simCap` 0: 8 minutes a mission) or `kStuck` seconds went by without a mission
/// finished. A tank that runs low is filled up on the spot (counted), as a player would between
/// missions in the garage: the list is about the driving, and no list is driven on one tank.
/// `saveOnDisk`: the save store in a folder, committed every frame as the game does; otherwise in
/// memory, leaving the frames only the logic and physics.
inline ListRun playList(int map, int vehicle, bool saveOnDisk, double simCap = 0, bool keepFrameTimes = false) {
  ListRun out;
  out.map = map;
  out.vehicle = vehicle;
  std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-missions-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(tmpl.data());
  {
    EngineConfig cfg;
    cfg.echoLog = false;
    if (saveOnDisk) cfg.dataDir = dir;
    cfg.contentDir = findContentDir();
    auto engine = makeGameEngine(cfg);
    engine->device().screenWidth = 1280;
    engine->device().screenHeight = 720;
    if (!engine->openStore()) {
      out.error = "cannot open the save store";
      return out;
    }
    PrefsStore& prefs = engine->prefs();
    for (const char* licence : {"B", "H", "E", "C"}) prefs.setInt(licence, 1);
    for (int v = 0; v < kVehicles; ++v) keys::fuel(v).set(prefs, 100);
    keys::CarId.set(prefs, vehicle);
    keys::Map.set(prefs, map);
    keys::selectedMission(vehicle, map).set(prefs, 0);
    if (!engine->assetPacks().retrieveNow("app") || !engine->assetPacks().retrieveNow("garage") ||
        !engine->start(kMapScenes[map])) {
      out.error = "cannot start " + std::string(kMapScenes[map]);
      return out;
    }
    // A fresh data folder's first launch checks the rest of each pack: on a thread of its own, then
    // the classes' checks of what it compiled at the next scene change. The timed frames come after
    // both, so the save store alone tells disk from memory.
    NamedPacks named;
    for (const auto& pack : engine->scenes().packs()) {
      pack->waitForRestOfCheck();
      named.emplace_back(pack->name(), pack.get());
    }
    SceneCheck check(*engine, named);
    for (const auto& pack : engine->scenes().packs()) (void)check.runAll(*pack);
    Autopilot& pilot = engine->services().get<Autopilot>();
    pilot.setOn(true);
    engine->runFrame(kFrameTime);
    if (QuestManger* qm = engine->scene().findFirst<QuestManger>())
      out.missions = static_cast<int>(qm->QuestList.size());
    const double cap = simCap > 0 ? simCap : 60.0 * 8 * std::max(1, out.missions);
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    int lastFinished = 0;
    double lastFinish = 0;
    while (frames * static_cast<double>(kFrameTime) < cap && !engine->quitRequested()) {
      const auto t0 = std::chrono::steady_clock::now();
      const bool onMap = engine->scene().name() == kMapScenes[map];
      engine->runFrame(kFrameTime);
      // The map's own frames: not the one that loads the garage at the end.
      if (keepFrameTimes && onMap && engine->scene().name() == kMapScenes[map])
        out.frameMs.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count());
      ++frames;
      if (engine->scene().name() == "Garage") {
        out.backInGarage = true;
        break;
      }
      const double now = static_cast<double>(frames) * kFrameTime;
      if (SceneObject* player = engine->scene().findWithTag("Player"))
        if (auto* car = player->getComponent<VehicleController>(); car && car->tankLevel < kRefuelBelow) {
          car->tankLevel = car->tankCapacity;
          ++out.refuels;
        }
      if (pilot.tally().missionsFinished != lastFinished) {
        lastFinished = pilot.tally().missionsFinished;
        lastFinish = now;
      } else if (now - lastFinish > kStuck) {
        break;
      }
    }
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.simSeconds = static_cast<double>(frames) * kFrameTime;
    for (int i = 0; i < out.missions; ++i) out.finished += prefs.hasKey(keys::missionCompleted(map, vehicle, i).name);
    out.tally = pilot.tally();
    out.trouble = pilot.trouble();
    if (!out.backInGarage)
      out.trouble.push_back(std::string(kMapScenes[map]) + ": vehicle " + std::to_string(vehicle) +
                            ": still at mission " + std::to_string(keys::selectedMission(vehicle, map).get(prefs)) +
                            " after " + std::to_string(static_cast<int>(out.simSeconds)) + " s of game time");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  out.peakKb = usage.ru_maxrss;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return out;
}

}  // namespace snow::bench
