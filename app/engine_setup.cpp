#include "app/engine_setup.h"

#include "app/game.h"
#include "core/BundleDownloader.h"
#include "missions/Autopilot.h"
#include "platform/asset_pack_delivery.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace snow {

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
  start.nowUnixMicros = a.nowUnixMicros;
  start.scene = a.scene;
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
  if (start.screenWidth) engine->device().screenWidth = *start.screenWidth;
  if (start.screenHeight) engine->device().screenHeight = *start.screenHeight;
  if (start.nowUnixMicros) engine->wallClock().fixAt(*start.nowUnixMicros);
  std::string first = start.scene.value_or(kStartScene);
  out.exitCode = 1;
  if (start.scene && !engine->openStore()) {
    out.error = "cannot open the save store";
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

}  // namespace snow
