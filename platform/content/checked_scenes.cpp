/*
 * Lets a component check look up a scene of the packs being checked, building it on first request
 * and keeping it for later ones. CheckedScenesScope fills the engine's CheckedScenes service with
 * the packs and empties it again when it ends, so scene() finds something only between those two
 * points, and the pointers it returned die with the scope.
 */
#include "platform/content/checked_scenes.h"

#include <climits>
#include <utility>

#include "platform/content/content_pack.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace snow {

const Scene* CheckedScenes::scene(std::string_view name) {
  if (auto it = built_.find(name); it != built_.end()) return it->second.get();
  for (const auto& [folder, pack] : packs_) {
    if (!pack->hasScene(name)) continue;
    // A scene its classes' checks refused can still be compared with; one that does not
    // compile cannot be built.
    std::vector<ContentError> errors = pack->sceneErrors(name);
    if (!errors.empty() && !pack->canBuild(name)) {
      for (ContentError& e : errors) refused_.push_back(std::move(e));
      // The null entry keeps the refusal, so asking again returns nullptr without adding the same
      // errors to refused_ twice.
      return built_.emplace(std::string(name), nullptr).first->second.get();
    }
    auto scratch = std::make_unique<Scene>(*engine_, std::string(name), -1);
    auto build = pack->build(name, *scratch);
    while (build && !build->step(INT_MAX)) {
    }
    return built_.emplace(std::string(name), std::move(scratch)).first->second.get();
  }
  return nullptr;
}

std::string CheckedScenes::describe(std::string_view name) const {
  for (const auto& [folder, pack] : packs_)
    if (pack->hasScene(name)) return "scene " + std::string(name) + " (pack " + folder + ")";
  return "scene " + std::string(name);
}

CheckedScenesScope::CheckedScenesScope(Engine& engine, std::vector<std::pair<std::string, const ContentPack*>> packs)
    : scenes_([&]() -> CheckedScenes& {
        // The service stays registered after a scope ends, so a later scope reuses it instead of
        // adding a second one.
        if (auto* s = engine.services().find<CheckedScenes>()) return *s;
        return engine.services().add<CheckedScenes>();
      }()) {
  scenes_.engine_ = &engine;
  scenes_.packs_ = std::move(packs);
}

std::vector<ContentError> CheckedScenesScope::refusedErrors() { return std::exchange(scenes_.refused_, {}); }

CheckedScenesScope::~CheckedScenesScope() {
  scenes_.refused_.clear();
  scenes_.built_.clear();
  scenes_.packs_.clear();
  scenes_.engine_ = nullptr;
}

}  // namespace snow
