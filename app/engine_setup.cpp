/*
 * Brings up an engine for a run without a window and closes engines with an exit code. The options
 * of the command line pass through headlessStart() into startHeadlessEngine(), which applies them
 * in a fixed order: device, clock, save store, content packs, first scene. A failed start hands
 * back a null engine with a message and a code, 2 for refused device values and 1 for what comes
 * after. closeEngine() ends a started game and can turn success into failure.
 */
#include "app/engine_setup.h"

#include <iostream>

#include "app/game.h"
#include "core/BundleDownloader.h"
#include "missions/Autopilot.h"
#include "platform/ads/ad_service.h"
#include "platform/asset_pack_delivery.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace snow {

// Fills a local copy first, so on an error `out` keeps what it held.
std::optional<std::string> readHostDevice(DeviceInfo& out) {
  DeviceInfo info = readDeviceInfo();
  if (auto error = applyDeviceEnvironment(info)) return error;
  out = std::move(info);
  return std::nullopt;
}

HeadlessStart headlessStart(const RunArgs& a) {
  HeadlessStart start;
  start.dataDir = a.dataDir;
  start.deviceOverrides = a.deviceOverrides;
  start.adOutcomes = a.adOutcomes;
  start.nowUnixMicros = a.nowUnixMicros;
  start.scene = a.scene;
  // Keeps the low 32 bits: a seed of 4294967298 becomes 2.
  start.seed = static_cast<std::uint32_t>(a.seed);
  start.quiet = a.quiet;
  start.autopilot = a.autopilot;
  return start;
}

StartedEngine startHeadlessEngine(const HeadlessStart& start) {
  StartedEngine out;
  EngineConfig cfg;
  cfg.dataDir = playerDataDir(start.dataDir);
  cfg.contentDir = findContentDir();
  cfg.seed = start.seed;
  cfg.echoLog = !start.quiet;
  auto engine = makeGameEngine(cfg);
  if (start.autopilot) engine->services().get<Autopilot>().setOn(true);
  engine->services().get<AdService>().setOutcomes(start.adOutcomes);
  if (auto err = readHostDevice(engine->device())) {
    out.error = *err;
    out.exitCode = 2;
    return out;
  }
  if (auto err = applyDeviceOverrides(engine->device(), start.deviceOverrides)) {
    out.error = *err;
    out.exitCode = 2;
    return out;
  }
  // Later layers win: the machine's report, the environment, the command line's overrides, then
  // this size.
  if (start.screenWidth) engine->device().screenWidth = *start.screenWidth;
  if (start.screenHeight) engine->device().screenHeight = *start.screenHeight;
  if (start.nowUnixMicros) engine->wallClock().fixAt(*start.nowUnixMicros);
  std::string first = start.scene.value_or(kStartScene);
  // Set once for the failures below; success puts 0 back at the end.
  out.exitCode = 1;
  // First, so a save another game holds stops the start before anything reads it.
  if (!engine->openStore()) {
    // An empty holder means the store failed to open for some other reason than another game.
    const std::string held = engine->prefs().heldElsewhere();
    out.error = held.empty() ? "cannot open the save store"
                             : "the save in " + cfg.dataDir.string() + " is in use by " + held +
                                   "; close that game first, or use another --data-dir";
    return out;
  }
  if (start.scene && first != kStartScene) saveFirstRunStateIfFresh(*engine);
  // A scene of a downloadable pack needs the pack at once, after the app's, whose assets it names.
  if (start.scene && first != kStartScene &&
      !(engine->assetPacks().retrieveNow("app") && engine->assetPacks().retrieveNow("garage"))) {
    out.error = "the content pack \"garage\" cannot be used";
    return out;
  }
  if (!engine->start(first)) {
    out.error = "cannot start in scene \"" + first + "\"; see the log above";
    return out;
  }
  out.exitCode = 0;
  out.engine = std::move(engine);
  return out;
}

int closeEngine(Engine& engine, const char* command, int code) {
  const SaveLoss loss = engine.shutDown();
  if (loss.frames == 0) return code;
  std::cerr << "snowhaul " << command << ": progress could not be saved: the changes of " << loss.frames
            << " frame(s) are lost (" << loss.why << ")\n";
  // A code that already reports a failure is kept; only 0 becomes 1.
  return code == 0 ? 1 : code;
}

}  // namespace snow
