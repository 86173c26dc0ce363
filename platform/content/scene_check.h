#pragma once
// The whole check of a scene, one path for `check-content` (every scene, up front) and for the
// game (each scene when it is first asked for, and the scenes start-up routes to when the pack
// is delivered): the scene compiled, then the component classes' own checks of a build of it
// that never runs, with the loaded packs offered to the checks that compare scenes.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/checked_scenes.h"
#include "platform/content/content_pack.h"

namespace snow {

class Engine;

using NamedPacks = std::vector<std::pair<std::string, const ContentPack*>>;  // folder, pack

class SceneCheck {
 public:
  /// `packs` are what the comparing checks may look at; a scene checked must be in one of them.
  SceneCheck(Engine& engine, NamedPacks packs);

  /// What is wrong with `scene`, a scene or prefab of `pack`; empty when it passed. A scene's
  /// classes' checks run once per pack and their outcome stays with it; a scene whose version
  /// passed the whole check before is only compiled.
  std::vector<ContentError> run(const ContentPack& pack, std::string_view scene);
  /// Runs the check of every scene of `pack` not checked yet, so a first check's version is
  /// recorded once all passed; true when all passed.
  bool runAll(const ContentPack& pack);

 private:
  Engine& engine_;
  CheckedScenesScope others_;
};

}  // namespace snow
