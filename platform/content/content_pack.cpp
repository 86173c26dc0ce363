/*
 * Loads a content pack from a folder or from texts in memory and turns its scene files into plans
 * that scenes are built from. readPackFile takes pack.json apart: assets first, then prefabs, then
 * scenes. Without a check cache the scenes are compiled during loading; with one, they are
 * compiled when asked for or by a background thread. Both routes publish into the same maps under
 * results_. Once every scene has a plan and has passed its classes' checks, the content version
 * can be recorded, so a later start skips the full check.
 */
#include "platform/content/content_pack.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "platform/asset.h"
#include "platform/content/asset_reader.h"
#include "platform/content/content_cache.h"
#include "platform/content/json_source.h"
#include "platform/content/scene_compiler.h"
#include "platform/content/scene_plan.h"
#include "platform/content/scene_reader.h"

namespace snow {

// Leaves out empty parts: a missing name gives "garage/pack.json: name: missing "name"", with no
// gap for the object path. compileScene() also treats errors with equal text as one.
std::string ContentError::text() const {
  std::string out;
  for (const std::string* part : {&file, &objectPath, &field})
    if (!part->empty()) out += *part + ": ";
  return out + message;
}

namespace content {
namespace {

// Making objects is most of the work; setting references once they all exist is the rest.
constexpr float kObjectsShare = 0.9f;

// Builds a compiled plan into a scene in slices, so a caller can spread the work over several
// step() calls. It shares ownership of the plan and the pack's assets and so may outlive the pack;
// the scene is only referenced and must outlive the build.
class PlanBuild final : public SceneBuild {
 public:
  PlanBuild(std::shared_ptr<const ScenePlan> plan, std::shared_ptr<const AssetLibrary> assets, Scene& into)
      : plan_(std::move(plan)), assets_(std::move(assets)), scene_(into) {}

  bool step(int budget) override {
    if (linked_) return true;
    const std::size_t total = plan_->objects.size();
    // With 10 objects and a budget of 4, the calls make 4, 4 and 2 objects, and the third also
    // links because 2 of its budget is left. With 8 objects the second call ends at budget 0, so a
    // third is needed just to link.
    for (; budget > 0 && built_.objects.size() < total; --budget) buildObject(*plan_, scene_, built_);
    // Setting the references is the last unit of work: a step that used its budget on objects leaves it for the next.
    if (built_.objects.size() == total && budget > 0) {
      linkObjects(*plan_, built_);
      linked_ = true;
    }
    return linked_;
  }

  float progress() const override {
    if (linked_) return 1.0f;
    const std::size_t total = plan_->objects.size();
    // An empty plan reports 0 until its linking step has run, which also avoids dividing by zero.
    // With 4 of 10 objects made this gives 0.9 * 0.4 = 0.36, and it stays at 0.9 from the last
    // object until linking.
    return total == 0 ? 0.0f : kObjectsShare * static_cast<float>(built_.objects.size()) / static_cast<float>(total);
  }

 private:
  std::shared_ptr<const ScenePlan> plan_;
  std::shared_ptr<const AssetLibrary> assets_;  // the plan points into them
  Scene& scene_;
  BuiltObjects built_;
  bool linked_ = false;
};

// What compiles a pack's scenes: the files (parsed once), the two passes and their errors.
struct PackSources {
  PackSources(const std::filesystem::path& dir, std::string label, const ComponentRegistry& registry,
              const AssetLibrary& own, const AssetLibrary* shared)
      : registry(registry),
        list(errors),
        files(dir, std::move(label), list),
        reader(files, registry, scratch),
        compiler(files, registry, scratch, own, shared) {}
  // The order of these members matters: they are initialised from top to bottom, and list, files,
  // reader and compiler are each handed references to members above them. Those references are
  // also why the struct is held by unique_ptr and not moved.
  const ComponentRegistry& registry;
  std::vector<ContentError> errors;
  ErrorList list;
  SourceFiles files;
  ScratchComponents scratch;
  SceneReader reader;
  SceneCompiler compiler;
};

// The rest of a first check must barely slow the frames of the scene the player waits for,
// yet finish on a busy machine too (an idle-only thread may never run there).
void lowerThisThreadsPriority() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

// The pack once loaded. Its names and the keys of scenes_ are fixed when loading ends and are read
// without a lock; the plans, failed_ and classChecked_ change later and need results_. A scene is
// unchecked while its plan is null and it is not in failed_. One that compiled can still enter
// failed_ through its classes' checks, and then keeps its plan. Where both locks are needed,
// asked_ is taken before results_; the reverse order could deadlock.
class LoadedPack final : public ContentPack {
 public:
  ~LoadedPack() override {
    // The checker thread uses this object's members, so it has to end before they are destroyed.
    // stop_ is read between scenes, so the join may still wait for the scene being compiled.
    stop_ = true;
    if (checker_.joinable()) checker_.join();
  }
  const std::string& name() const override { return name_; }
  bool hasScene(std::string_view scene) const override { return scenes_.find(scene) != scenes_.end(); }
  std::vector<std::string> sceneNames() const override { return sceneOrder_; }
  const std::vector<std::string>& buildOrder() const override { return buildOrder_; }
  std::vector<std::string> packs() const override { return packs_; }
  AssetLibrary& assets() const override { return *assets_; }
  std::unique_ptr<SceneBuild> build(std::string_view scene, Scene& into) const override {
    auto plan = planOf(scene);
    if (!plan)
      throw std::invalid_argument("content pack " + name_ +
                                  (hasScene(scene) ? " did not pass the check of scene " : " has no scene ") +
                                  std::string(scene));
    return std::make_unique<PlanBuild>(std::move(plan), assets_, into);
  }
  // True also for a scene that only its classes' checks refused, so sceneErrors() can be non-empty
  // while this holds.
  bool canBuild(std::string_view scene) const override { return planOf(scene) != nullptr; }
  bool checkedEarlier() const override { return checkedEarlier_; }
  std::vector<ContentError> sceneErrors(std::string_view scene) const override {
    if (!hasScene(scene)) return {};
    checkAsked(scene);
    std::lock_guard lock(results_);
    auto failed = failed_.find(scene);
    return failed == failed_.end() ? std::vector<ContentError>{} : failed->second;
  }
  bool awaitsClassChecks(std::string_view scene) const override {
    if (!hasScene(scene) || checkedEarlier_) return false;
    std::lock_guard lock(results_);
    return !failed_.count(scene) && !classChecked_.count(scene);
  }
  std::vector<std::string> scenesAwaitingClassChecks() const override {
    std::vector<std::string> out;
    if (checkedEarlier_) return out;
    std::lock_guard lock(results_);
    for (const std::string& scene : sceneOrder_) {
      if (failed_.count(scene)) continue;
      // One scene with neither a plan nor a failure empties the whole answer: the list is given
      // only once compiling is over for the pack. An empty result therefore does not prove that no
      // checks are left.
      if (!scenes_.find(scene)->second) return {};
      if (!classChecked_.count(scene)) out.push_back(scene);
    }
    return out;
  }
  void noteClassChecks(std::string_view scene, std::vector<ContentError> errors) const override {
    if (!hasScene(scene)) return;
    {
      std::lock_guard lock(results_);
      if (!classChecked_.emplace(scene).second || failed_.count(scene)) return;
      if (!errors.empty()) failed_.emplace(std::string(scene), std::move(errors));
    }
    // Called after the lock above is released, because recordIfAllPassed() locks results_ itself
    // and a std::mutex cannot be locked twice by one thread.
    recordIfAllPassed();
  }
  bool checkAll() const override {
    for (const std::string& scene : sceneOrder_) checkAsked(scene);
    return recordIfAllPassed();
  }
  void waitForRestOfCheck() const override {
    if (checker_.joinable()) checker_.join();
  }
  /// Checks the scenes not asked for on a thread of their own, from sources of its own, so an
  /// asked-for scene never waits for it.
  void checkRestInBackground(std::unique_ptr<PackSources> sources) {
    // The thread owns its sources, so it shares no reader, error list or scratch components with
    // deferred_. If an asked-for scene is being compiled at the same moment, both finish and
    // publish() drops the later outcome.
    checker_ = std::thread([this, src = std::move(sources)] {
      lowerThisThreadsPriority();
      for (const std::string& scene : sceneOrder_) {
        if (stop_) return;
        if (!checked(scene)) publish(scene, compileScene(*src, scene));
      }
      recordIfAllPassed();
    });
  }
  const ScenePlan* prefab(std::string_view name) const override {
    auto it = prefabs_.find(name);
    return it == prefabs_.end() ? nullptr : it->second.get();
  }
  std::vector<std::string> prefabNames() const override {
    std::vector<std::string> out;
    for (const auto& [n, p] : prefabs_) out.push_back(n);
    return out;
  }
  // Builds the scene, or a prefab of that name when there is no scene plan, into `scratch` in one
  // go and runs the component classes' checks on it. A name without any plan gives an empty list,
  // just like a passing one. The errors are returned but not stored; noteClassChecks() does that.
  std::vector<ContentError> checkScene(std::string_view scene, Scene& scratch) const override {
    std::shared_ptr<const ScenePlan> scenePlan = planOf(scene);
    const ScenePlan* found = scenePlan ? scenePlan.get() : prefab(scene);
    if (!found) return {};
    const ScenePlan& plan = *found;
    BuiltObjects built;
    while (built.objects.size() < plan.objects.size()) buildObject(plan, scratch, built);
    linkObjects(plan, built);
    std::vector<ContentError> errors;
    for (std::size_t i = 0; i < built.objects.size(); ++i)
      for (Component* c : built.components[i]) {
        if (!c || !c->type().check) continue;
        std::vector<FieldProblem> problems;
        c->type().check(*c, problems);
        for (const FieldProblem& p : problems)
          errors.push_back(
              ContentError{plan.objects[i].file, built.objects[i]->path(), c->type().name + "." + p.field, p.message});
      }
    return errors;
  }

  /// The scene's plan, compiled now if it was not yet; null when there is none or it failed.
  std::shared_ptr<const ScenePlan> planOf(std::string_view scene) const {
    if (!hasScene(scene)) return nullptr;
    checkAsked(scene);
    std::lock_guard lock(results_);
    return scenes_.find(scene)->second;
  }

  /// What compiling a scene gave: a plan, or its errors.
  struct Outcome {
    std::shared_ptr<const ScenePlan> plan;
    std::vector<ContentError> errors;
  };
  // Gives either a plan or at least one error. The error list is shared by the scenes compiled
  // from `src`, so success is judged by its size: it must still equal `before` after reading and
  // compiling. No other thread may use `src` meanwhile.
  Outcome compileScene(PackSources& src, const std::string& scene) const {
    const std::size_t before = src.errors.size();
    const Site namedAt{src.files.label("pack.json"), "", "scenes." + scene};
    auto raw = src.reader.read(sceneFiles_.at(scene), namedAt);
    ScenePlan plan = raw ? src.compiler.compile(*raw) : ScenePlan{};
    Outcome out;
    if (raw && src.errors.size() == before) {
      out.plan = std::make_shared<const ScenePlan>(std::move(plan));
      return out;
    }
    // The scene's own errors, each once (a file it includes twice reports twice).
    std::unordered_set<std::string> seen;
    for (std::size_t i = before; i < src.errors.size(); ++i)
      if (seen.insert(src.errors[i].text()).second) out.errors.push_back(std::move(src.errors[i]));
    // The entries from `before` on may have been moved from; dropping them leaves the shared list
    // as it was when this scene began.
    src.errors.resize(before);
    if (out.errors.empty())
      out.errors.push_back(ContentError{namedAt.file, "", namedAt.field, "the scene file cannot be read"});
    return out;
  }
  // `scene` must be a key of scenes_, here and in publish(), since the result of find() is used
  // untested. Callers ask hasScene() first or take names from sceneOrder_.
  bool checked(std::string_view scene) const {
    std::lock_guard lock(results_);
    return scenes_.find(scene)->second || failed_.count(scene);
  }
  /// Keeps the first outcome: both checkers give the same for the same bytes.
  void publish(std::string_view scene, Outcome outcome) const {
    std::lock_guard lock(results_);
    auto it = scenes_.find(scene);
    if (it->second || failed_.count(scene)) return;
    if (outcome.plan) it->second = std::move(outcome.plan);
    else failed_.emplace(std::string(scene), std::move(outcome.errors));
  }
  /// Compiles an asked-for scene unless it was checked.
  void checkAsked(std::string_view scene) const {
    // Held during the whole compile because deferred_ serves one scene at a time. A second caller
    // for the same scene waits here and then finds it checked. results_ is locked only briefly
    // inside, so the background thread can go on publishing.
    std::lock_guard lock(asked_);
    // A pack loaded without a check cache has no deferred_, but its scenes got their plans during
    // loading, so checked() is true and the pointer is not touched.
    if (!checked(scene)) publish(scene, compileScene(*deferred_, std::string(scene)));
  }
  /// False once a scene failed; true when every scene passed so far. The version is recorded
  /// only when every scene passed the classes' checks too.
  bool recordIfAllPassed() const {
    std::lock_guard lock(results_);
    if (!failed_.empty()) return false;
    for (const auto& [name, plan] : scenes_)
      if (!plan) return false;
    if (checkedEarlier_) return true;
    for (const auto& [name, plan] : scenes_)
      if (!classChecked_.count(name)) return true;
    if (!recorded_ && !hash_.empty()) recordVersion(cacheDir_, label_, hash_);
    recorded_ = true;
    return true;
  }

  std::string name_;
  std::vector<std::string> buildOrder_;
  std::vector<std::string> packs_;
  std::vector<std::string> sceneOrder_;
  // Null plans are compiled on first use; failed ones keep their errors (both under results_).
  mutable std::map<std::string, std::shared_ptr<const ScenePlan>, std::less<>> scenes_;
  mutable std::map<std::string, std::vector<ContentError>, std::less<>> failed_;
  // Scenes whose classes' checks were noted (a failure also lands in failed_).
  mutable std::set<std::string, std::less<>> classChecked_;
  mutable std::mutex results_;
  std::map<std::string, std::string, std::less<>> sceneFiles_;
  // What asked-for scenes are compiled from, one at a time (asked_).
  std::unique_ptr<PackSources> deferred_;
  mutable std::mutex asked_;
  std::map<std::string, std::shared_ptr<const ScenePlan>, std::less<>> prefabs_;
  std::shared_ptr<AssetLibrary> assets_ = std::make_shared<AssetLibrary>();
  // Where the version is recorded once every scene passed.
  bool checkedEarlier_ = false;
  // True means there is nothing left to write. loadContentPack() clears it only for a pack whose
  // version is not on record yet, so the record is written at most once.
  mutable bool recorded_ = true;
  std::filesystem::path cacheDir_;
  std::string label_, hash_;
  std::atomic<bool> stop_{false};
  mutable std::thread checker_;  // joined by waitForRestOfCheck() or the destructor
};

// "content/garage/" -> "garage": errors name files from the content folder down.
std::string packLabel(const std::filesystem::path& dir) {
  std::filesystem::path p = dir.lexically_normal();
  if (!p.has_filename()) p = p.parent_path();
  std::string label = p.filename().string();
  // A path such as "." names no folder by itself, so the absolute path is used: run in
  // /work/garage, "." becomes "/work/garage/", loses its trailing slash and gives "garage".
  if (label.empty() || label == "." || label == "..") {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(dir, ec).lexically_normal();
    if (!abs.has_filename()) abs = abs.parent_path();
    label = abs.filename().string();
  }
  return label;
}

// `deferScenes`: scenes are compiled when first asked for (or by the rest of the check).
void readPackFile(const Json& j, PackSources& src, LoadedPack& pack, bool deferScenes) {
  SourceFiles& files = src.files;
  ErrorList& errors = files.errors();
  const Site site{files.label("pack.json"), "", ""};
  // Problems are collected and reading goes on where it can, so one load shows many of them. Both
  // loaders return no pack when the list is not empty afterwards.
  auto fail = [&](const std::string& field, std::string message) {
    errors.add(Site{site.file, "", field}, std::move(message));
  };
  if (!j.is_object()) {
    fail("", "expected {\"name\", \"scenes\", ...}, got " + describe(j));
    return;
  }
  checkKeys(j, {"name", "buildOrder", "packs", "scenes", "prefabs", "assets"}, errors, site);

  auto name = j.find("name");
  if (name == j.end()) fail("name", "missing \"name\"");
  else if (!name->is_string() || name->get_ref<const std::string&>().empty())
    fail("name", "expected the pack's name, got " + describe(*name));
  else pack.name_ = name->get<std::string>();

  if (auto order = j.find("buildOrder"); order != j.end()) {
    if (!order->is_array()) fail("buildOrder", "expected a list of scene names, got " + describe(*order));
    else
      for (std::size_t i = 0; i < order->size(); ++i) {
        const Json& s = (*order)[i];
        std::string at = "buildOrder[" + std::to_string(i) + "]";
        if (!s.is_string() || s.get_ref<const std::string&>().empty())
          fail(at, "expected a scene name, got " + describe(s));
        else if (std::find(pack.buildOrder_.begin(), pack.buildOrder_.end(), s.get<std::string>()) !=
                 pack.buildOrder_.end())
          fail(at, "scene " + inQuotes(s.get<std::string>()) + " is listed twice");
        else pack.buildOrder_.push_back(s.get<std::string>());
      }
  }

  if (auto packs = j.find("packs"); packs != j.end()) {
    if (!packs->is_array()) fail("packs", "expected a list of pack folder names, got " + describe(*packs));
    else
      for (std::size_t i = 0; i < packs->size(); ++i) {
        const Json& s = (*packs)[i];
        std::string at = "packs[" + std::to_string(i) + "]";
        if (!s.is_string() || !SourceFiles::normalize(s.get<std::string>()) ||
            s.get_ref<const std::string&>().find('/') != std::string::npos)
          fail(at, "expected a pack folder's name, got " + describe(s));
        else pack.packs_.push_back(s.get<std::string>());
      }
  }

  // Assets first: scenes name them.
  if (auto assets = j.find("assets"); assets != j.end()) {
    if (!assets->is_array()) fail("assets", "expected a list of asset files, got " + describe(*assets));
    else
      for (std::size_t i = 0; i < assets->size(); ++i) {
        const Json& a = (*assets)[i];
        std::string at = "assets[" + std::to_string(i) + "]";
        if (!a.is_string()) fail(at, "expected a file path, got " + describe(a));
        else readAssets(files, src.registry, a.get<std::string>(), Site{site.file, "", at}, *pack.assets_);
      }
  }

  SceneReader& reader = src.reader;
  SceneCompiler& compiler = src.compiler;
  // Prefabs are compiled during loading even when scenes are deferred. prefab() can therefore be a
  // plain lookup without a lock, and an error in a prefab fails the load.
  if (auto prefabs = j.find("prefabs"); prefabs != j.end()) {
    if (!prefabs->is_object())
      fail("prefabs", "expected {\"Name\": \"shared/File.json\", ...}, got " + describe(*prefabs));
    else
      for (const auto& [prefabName, file] : prefabs->items()) {
        std::string at = "prefabs." + prefabName;
        if (prefabName.empty()) fail(at, "a prefab's name cannot be empty");
        else if (!file.is_string()) fail(at, "expected an object file path, got " + describe(file));
        else if (auto raw = reader.readObjectFile(file.get<std::string>(), Site{site.file, "", at});
                 raw && !pack.prefabs_.count(prefabName))
          pack.prefabs_[prefabName] = std::make_shared<const ScenePlan>(compiler.compile(*raw));
      }
  }

  auto scenes = j.find("scenes");
  if (scenes == j.end()) return;
  if (!scenes->is_object()) {
    fail("scenes", "expected {\"SceneName\": \"scenes/File.json\", ...}, got " + describe(*scenes));
    return;
  }
  for (const auto& [sceneName, file] : scenes->items()) {
    std::string at = "scenes." + sceneName;
    if (sceneName.empty()) {
      fail(at, "a scene's name cannot be empty");
      continue;
    }
    if (!file.is_string()) {
      fail(at, "expected a scene file path, got " + describe(file));
      continue;
    }
    if (pack.scenes_.count(sceneName)) continue;  // a duplicate key, reported by the parser
    // A deferred scene only has its name and file noted. The file is not read here, so its errors
    // come later from sceneErrors() and do not fail the load; the null plan marks it as unchecked.
    if (deferScenes) {
      pack.sceneOrder_.push_back(sceneName);
      pack.scenes_[sceneName] = nullptr;
      pack.sceneFiles_[sceneName] = file.get<std::string>();
      continue;
    }
    auto raw = reader.read(file.get<std::string>(), Site{site.file, "", at});
    if (!raw) continue;
    pack.sceneOrder_.push_back(sceneName);
    pack.scenes_[sceneName] = std::make_shared<const ScenePlan>(compiler.compile(*raw));
  }
}

}  // namespace
}  // namespace content

// Without `checkCache`, any error in the pack, scenes included, gives nullptr. With it, only
// errors in pack.json, the assets and the prefabs do, and a bad scene is reported by the pack when
// asked. In that case the pack keeps a reference to `registry`, which must then outlive it.
std::unique_ptr<ContentPack> loadContentPack(const std::filesystem::path& dir, const ComponentRegistry& registry,
                                             const AssetLibrary* shared, std::vector<ContentError>& errors,
                                             const std::filesystem::path& checkCache, RestOfCheck rest) {
  using namespace content;
  auto pack = std::make_unique<LoadedPack>();
  const std::string label = packLabel(dir);
  auto src = std::make_unique<PackSources>(dir, label, registry, *pack->assets_, shared);
  ContentVersion version;
  const bool cached = !checkCache.empty();
  bool checkedBefore = false;
  std::unique_ptr<PackSources> restSources;
  if (cached) {
    // What is hashed is what is compiled: the files are read once, here.
    version = contentVersion(dir, registry);
    // An empty hash, given for content with links, must not count as a match. When nothing is on
    // record, the empty optional compares unequal to the hash.
    checkedBefore = !version.hash.empty() && recordedVersion(checkCache, label) == version.hash;
    if (!checkedBefore && rest == RestOfCheck::Background) {
      restSources = std::make_unique<PackSources>(dir, label, registry, *pack->assets_, shared);
      // This has to be a copy made before the move below, because both sources compile from the
      // same texts.
      restSources->files.useTexts(version.texts);
    }
    src->files.useTexts(std::move(version.texts));
  }
  if (const Json* j = src->files.load("pack.json", Site{src->files.label("pack.json"), "", ""}, ""))
    readPackFile(*j, *src, *pack, cached);
  src->list.removeDuplicates();
  if (!src->errors.empty()) {
    errors.insert(errors.end(), src->errors.begin(), src->errors.end());
    return nullptr;
  }
  if (!cached) return pack;
  pack->deferred_ = std::move(src);
  pack->checkedEarlier_ = checkedBefore;
  if (!checkedBefore) {
    // These fields are set before the thread starts, since it reads them in recordIfAllPassed()
    // and no lock is held here.
    pack->recorded_ = false;
    pack->cacheDir_ = checkCache;
    pack->label_ = label;
    pack->hash_ = version.hash;
    if (restSources) pack->checkRestInBackground(std::move(restSources));
  }
  return pack;
}

// Reads texts the caller already holds in the same way as a folder. Nothing is deferred or
// recorded, so the sources can be a local that ends with the call.
std::unique_ptr<ContentPack> loadContentPackFromTexts(std::map<std::string, std::string, std::less<>> texts,
                                                      const ComponentRegistry& registry, const AssetLibrary* shared,
                                                      std::vector<ContentError>& errors) {
  using namespace content;
  auto pack = std::make_unique<LoadedPack>();
  PackSources src("memory", "memory", registry, *pack->assets_, shared);
  src.files.useTexts(std::move(texts));
  if (const Json* j = src.files.load("pack.json", Site{src.files.label("pack.json"), "", ""}, ""))
    readPackFile(*j, src, *pack, false);
  src.list.removeDuplicates();
  if (!src.errors.empty()) {
    errors.insert(errors.end(), src.errors.begin(), src.errors.end());
    return nullptr;
  }
  return pack;
}

}  // namespace snow
