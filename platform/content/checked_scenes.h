#pragma once
// The content check's view of every scene it checks, for the checks that compare one scene with
// another (a catalogue copy of a list against the list a level plays).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_pack.h"
#include "platform/services.h"

namespace snow {

class Engine;
class Scene;

/// Registered with the engine while `checkContent` runs its component checks; empty otherwise.
class CheckedScenes : public Service {
 public:
  /// The scene named `name` of a checked pack, built (never run) on first use, or nullptr when
  /// no checked pack has it, it does not compile, or no check is running.
  const Scene* scene(std::string_view name);
  /// "garage/pack.json scene Level_0": where a scene comes from, for messages.
  std::string describe(std::string_view name) const;

 private:
  friend class CheckedScenesScope;
  Engine* engine_ = nullptr;
  std::vector<std::pair<std::string, const ContentPack*>> packs_;  // folder, pack
  std::map<std::string, std::unique_ptr<Scene>, std::less<>> built_;
  std::vector<ContentError> refused_;  // why scenes asked for could not be built
};

/// Offers `packs` through the engine's CheckedScenes for as long as it lives.
class CheckedScenesScope {
 public:
  CheckedScenesScope(Engine& engine, std::vector<std::pair<std::string, const ContentPack*>> packs);
  ~CheckedScenesScope();
  CheckedScenesScope(const CheckedScenesScope&) = delete;
  CheckedScenesScope& operator=(const CheckedScenesScope&) = delete;
  /// The errors of the scenes a check asked for that could not be built, since the last call.
  std::vector<ContentError> refusedErrors();

 private:
  CheckedScenes& scenes_;
};

}  // namespace snow
