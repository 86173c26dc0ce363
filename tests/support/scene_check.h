#pragma once
// The content check run over a throwaway content folder holding one garage scene.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {

/// What `snowhaul check-content` answered: its exit status and its report.
struct SceneCheck {
  int status = -1;
  std::string report;
};

/// Checks, with the game's components, a content folder whose garage pack holds only the scene
/// `name` (written to garage/scenes/NAME.json) and an empty app pack.
inline SceneCheck checkOneScene(const std::string& name, const std::string& sceneJson) {
  TempDir dir;
  auto write = [&](const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir.path() / rel).parent_path());
    std::ofstream(dir.path() / rel) << text;
  };
  write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
  write("garage/pack.json",
        R"({"name": "garage", "scenes": {")" + name + R"(": "scenes/)" + name + R"(.json"}, "assets": []})");
  write("garage/scenes/" + name + ".json", sceneJson);
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine engine(cfg);
  registerGameComponents(engine.registry());
  std::ostringstream out;
  SceneCheck result;
  result.status = checkContent(dir.path(), engine.registry(), out, &engine);
  result.report = out.str();
  return result;
}

}  // namespace snow::test
