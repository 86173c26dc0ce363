#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/routine.h"

namespace snow {

class ContentPack;
class Engine;
class Scene;
class SceneBuild;
namespace content {
struct ScenePlan;
}

/// A scene loading in the background. Progress stops at 0.9 until activation is allowed;
/// the new scene then replaces the current one at the end of that frame.
class SceneLoad : public AsyncOperation {
 public:
  const std::string& sceneName() const { return name_; }
  /// 0 to 0.9 while loading, 1 once the scene is active.
  float progress() const { return progress_; }
  bool isDone() const override { return done_; }
  bool allowActivation = true;

 private:
  friend class SceneManager;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
};

/// Scenes by name from the loaded content packs, the build order and the scene change.
class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void addPack(std::shared_ptr<const ContentPack> pack);
  /// The loaded packs, in the order they were added.
  const std::vector<std::shared_ptr<const ContentPack>>& packs() const { return packs_; }
  bool hasPack(std::string_view name) const;
  bool hasScene(std::string_view name) const;
  const std::vector<std::string>& buildOrder() const { return buildOrder_; }
  /// The plan of a prefab of a loaded pack, or nullptr.
  const content::ScenePlan* prefab(std::string_view name) const;
  /// Position in the build order, or -1.
  int buildIndexOf(std::string_view name) const;

  Scene& active() const { return *active_; }
  bool hasActive() const { return active_ != nullptr; }

  /// Replaces the current scene at the end of this frame. Unknown names and scenes that fail the
  /// content check are logged and ignored.
  void load(const std::string& name);
  /// Starts a background load; nullptr (logged) when no pack holds that scene or it fails the check.
  std::shared_ptr<SceneLoad> loadAsync(const std::string& name);
  /// Builds and activates a scene at once (start-up, tests).
  bool loadNow(const std::string& name);
  /// Makes an empty scene of that name the active one (tests, tools that build scenes in code).
  Scene& startEmpty(const std::string& name);

  /// Objects built per frame by a background load: a large scene takes several frames.
  static constexpr int kObjectsPerFrame = 64;

  /// Engine: background loads advance (step 11 of the frame).
  void advanceLoads();
  /// Engine: a requested scene change takes effect (step 13).
  void applySceneChange();

 private:
  const ContentPack* packOf(std::string_view name) const;
  /// The pack holding the scene, or null with the reason logged: no pack holds it, or it did
  /// not pass the content check.
  const ContentPack* loadablePackOf(const std::string& name);
  std::unique_ptr<Scene> makeScene(const std::string& name);
  void replaceWith(std::unique_ptr<Scene> next);

  Engine& engine_;
  std::vector<std::shared_ptr<const ContentPack>> packs_;
  std::vector<std::string> buildOrder_;
  std::unique_ptr<Scene> active_;
  std::string pendingLoad_;
  struct Background {
    std::shared_ptr<SceneLoad> op;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuild> build;
    bool built = false;
  };
  std::vector<Background> background_;
};

}  // namespace snow
