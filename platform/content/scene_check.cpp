/*
 * Builds a scene into a throwaway Scene for its class checks and notes the outcome in the pack,
 * whose state decides whether later calls repeat the work.
 */
#include "platform/content/scene_check.h"

#include "platform/scene.h"

namespace snow {

SceneCheck::SceneCheck(Engine& engine, NamedPacks packs) : engine_(engine), others_(engine, std::move(packs)) {}

std::vector<ContentError> SceneCheck::run(const ContentPack& pack, std::string_view scene) {
  const bool isScene = pack.hasScene(scene);
  std::vector<ContentError> errors = pack.sceneErrors(scene);
  // Errors return first because such a scene must not be built; a prefab's outcome is never noted,
  // so it is rebuilt on each call unless checkedEarlier().
  if (!errors.empty() || (isScene ? !pack.awaitsClassChecks(scene) : pack.checkedEarlier())) return errors;
  Scene scratch(engine_, std::string(scene), -1);
  errors = pack.checkScene(scene, scratch);
  // What a check that compares scenes could not look at, because it is refused itself.
  for (ContentError& e : others_.refusedErrors()) errors.push_back(std::move(e));
  if (isScene) pack.noteClassChecks(scene, errors);
  return errors;
}

bool SceneCheck::runAll(const ContentPack& pack) {
  bool passed = true;
  // run() stands left of && so one failure doesn't skip the remaining scenes.
  for (const std::string& scene : pack.sceneNames()) passed = run(pack, scene).empty() && passed;
  return pack.checkAll() && passed;
}

}  // namespace snow
