#include "platform/scene_manager.h"

#include <algorithm>

#include "platform/content/content_pack.h"
#include "platform/content/scene_check.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui/ui_events.h"

namespace snow {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() {
  // Unfinished builds and the active scene are released before the packs they were made from.
  background_.clear();
  active_.reset();
  // Last added first: a pack may still be checking scenes that name an earlier pack's assets.
  while (!packs_.empty()) packs_.pop_back();
}

void SceneManager::addPack(std::shared_ptr<const ContentPack> pack) {
  // The first non-empty build order stays for good. A scene listed only by a later pack therefore
  // gets index -1.
  if (buildOrder_.empty()) buildOrder_ = pack->buildOrder();
  packs_.push_back(std::move(pack));
}

bool SceneManager::hasPack(std::string_view name) const {
  return std::any_of(packs_.begin(), packs_.end(), [&](const auto& p) { return p->name() == name; });
}

const ContentPack* SceneManager::packOf(std::string_view name) const {
  for (const auto& p : packs_)
    if (p->hasScene(name)) return p.get();
  return nullptr;
}

bool SceneManager::hasScene(std::string_view name) const { return packOf(name) != nullptr; }

const content::ScenePlan* SceneManager::prefab(std::string_view name) const {
  for (const auto& p : packs_)
    if (const content::ScenePlan* plan = p->prefab(name)) return plan;
  return nullptr;
}

int SceneManager::buildIndexOf(std::string_view name) const {
  auto it = std::find(buildOrder_.begin(), buildOrder_.end(), name);
  return it == buildOrder_.end() ? -1 : static_cast<int>(it - buildOrder_.begin());
}

std::unique_ptr<Scene> SceneManager::makeScene(const std::string& name) {
  return std::make_unique<Scene>(engine_, name, buildIndexOf(name));
}

const ContentPack* SceneManager::loadablePackOf(const std::string& name) {
  const ContentPack* pack = packOf(name);
  if (!pack) {
    engine_.log().error("Scene '" + name + "' cannot be loaded: no content pack holds it");
    return nullptr;
  }
  NamedPacks packs;
  for (const auto& p : packs_) packs.emplace_back(p->name(), p.get());
  SceneCheck check(engine_, std::move(packs));
  const std::vector<ContentError> errors = check.run(*pack, name);
  if (errors.empty()) {
    // A scene change is where a pause goes unnoticed: once a first check's background thread has
    // compiled every scene, the classes' checks of those not asked for run here, so that the
    // version can be recorded.
    for (const auto& p : packs_)
      for (const std::string& rest : p->scenesAwaitingClassChecks()) (void)check.run(*p, rest);
    return pack;
  }
  engine_.log().error("Scene '" + name + "' cannot be loaded: its content is invalid (" +
                      std::to_string(errors.size()) + (errors.size() == 1 ? " error):" : " errors):"));
  for (const ContentError& e : errors) engine_.log().error("  " + e.text());
  return nullptr;
}

void SceneManager::load(const std::string& name) {
  const ContentPack* pack = loadablePackOf(name);
  if (!pack) return;
  // There is one slot, so a second request before the change replaces the first.
  pendingLoad_ = name;
}

std::shared_ptr<SceneLoad> SceneManager::loadAsync(const std::string& name) {
  const ContentPack* pack = loadablePackOf(name);
  if (!pack) return nullptr;
  Background b;
  b.op = std::make_shared<SceneLoad>();
  b.op->name_ = name;
  b.scene = makeScene(name);
  // The build gets the scene by reference. The scene lives on the heap, so moving b into the list
  // leaves that reference valid.
  b.build = pack->build(name, *b.scene);
  auto op = b.op;
  background_.push_back(std::move(b));
  return op;
}

bool SceneManager::loadNow(const std::string& name) {
  const ContentPack* pack = loadablePackOf(name);
  if (!pack) return false;
  auto scene = makeScene(name);
  auto build = pack->build(name, *scene);
  while (!build->step(1 << 20)) {
  }
  replaceWith(std::move(scene));
  return true;
}

Scene& SceneManager::startEmpty(const std::string& name) {
  replaceWith(makeScene(name));
  return *active_;
}

void SceneManager::advanceLoads() {
  for (auto& b : background_) {
    if (b.built) continue;
    b.built = b.build->step(kObjectsPerFrame);
    // A half-finished build reports 0.45. The cap keeps an unfinished one at 0.8991 at most, so
    // 0.9 is reached only when step has returned true.
    b.op->progress_ = 0.9f * (b.built ? 1.0f : std::min(b.build->progress(), 0.999f));
  }
}

void SceneManager::replaceWith(std::unique_ptr<Scene> next) {
  // The old scene goes first, so nothing of it sees the new one.
  engine_.scheduler().clear();
  // The scheduler was emptied first because its entries hold raw pointers to components of the old
  // scene.
  engine_.ui().reset();
  active_.reset();
  active_ = std::move(next);
  // active_ is already set here, so code run by the activation gets the new scene from active().
  active_->activate();
}

void SceneManager::applySceneChange() {
  for (auto it = background_.begin(); it != background_.end(); ++it) {
    if (it->built && it->op->allowActivation) {
      // Taken out of the list before the swap: activation may call loadAsync, which grows
      // background_ and would invalidate the iterator.
      Background b = std::move(*it);
      background_.erase(it);
      // A background load wins over a plain one asked for in the same frame, as it finished first.
      pendingLoad_.clear();
      b.op->progress_ = 1.0f;
      b.op->done_ = true;
      replaceWith(std::move(b.scene));
      return;
    }
  }
  if (pendingLoad_.empty()) return;
  // The slot is emptied before the load, so a load() made while the new scene activates is kept
  // for the next change.
  std::string name = std::exchange(pendingLoad_, {});
  // Background loads belong to the scene that asked for them.
  background_.clear();
  loadNow(name);
}

}  // namespace snow
