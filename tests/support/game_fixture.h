#pragma once
// The whole game on its real content, started in a scene as a player would reach it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "platform/asset_pack_delivery.h"
#include "platform/device_info.h"
#include "platform/prefs/prefs_store.h"

namespace snow::test {

/// A game engine on the content folder with a 1280x720 screen, vehicle `car` chosen ("CarID")
/// with a full tank and what `seed` saves, started in `scene`; nullptr (with a test failure)
/// when it cannot start.
inline std::unique_ptr<Engine> startGame(const std::string& scene, int car,
                                         const std::function<void(PrefsStore&)>& seed = {}) {
  EngineConfig cfg;
  cfg.echoLog = false;
  cfg.contentDir = findContentDir();
  auto engine = makeGameEngine(cfg);
  engine->device().screenWidth = 1280;
  engine->device().screenHeight = 720;
  if (!engine->openStore()) {
    ADD_FAILURE() << "no save store";
    return nullptr;
  }
  engine->prefs().setInt("CarID", car);
  engine->prefs().setFloat("Fuel" + std::to_string(car), 100);
  if (seed) seed(engine->prefs());
  if (!engine->assetPacks().retrieveNow("app") || !engine->assetPacks().retrieveNow("garage") ||
      !engine->start(scene)) {
    ADD_FAILURE() << "the game did not start in " << scene;
    return nullptr;
  }
  return engine;
}

}  // namespace snow::test
