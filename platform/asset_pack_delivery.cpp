#include "platform/asset_pack_delivery.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/content/scene_check.h"
#include "platform/engine.h"
#include "platform/scene_manager.h"

namespace snow {

std::string_view assetPackErrorName(AssetPackError e) {
  switch (e) {
    case AssetPackError::NoError: return "NoError";
    case AssetPackError::PackNotFound: return "PackNotFound";
    case AssetPackError::ContentInvalid: return "ContentInvalid";
  }
  return "Unknown";
}

AssetPackDelivery::AssetPackDelivery(Engine& engine, std::filesystem::path contentDir, bool waitForWorker)
    : engine_(engine), contentDir_(std::move(contentDir)), waitForWorker_(waitForWorker), source_(folderSource()) {}

AssetPackDelivery::Source AssetPackDelivery::folderSource() const {
  // Captures only what a worker thread may read: the folder, the class list, the shared assets.
  std::filesystem::path root = contentDir_;
  const ComponentRegistry* registry = &engine_.registry();
  const AssetLibrary* shared = &engine_.assets();
  // Content versions that passed the whole check, so an unchanged pack is checked once.
  std::filesystem::path checked =
      engine_.dataDir().empty() ? std::filesystem::path() : engine_.dataDir() / "content-checks";
  return [root, registry, shared, checked](const std::string& name,
                                           std::vector<ContentError>& errors) -> std::unique_ptr<ContentPack> {
    std::filesystem::path dir = root / name;
    // Null with no errors is how a source says the pack does not exist; finish() tells
    // PackNotFound from ContentInvalid by that alone.
    if (!std::filesystem::is_regular_file(dir / "pack.json")) return nullptr;
    return loadContentPack(dir, *registry, shared, errors, checked);
  };
}

AssetPackDelivery::~AssetPackDelivery() { shutdown(); }

void AssetPackDelivery::shutdown() {
  stopped_ = true;
  for (auto& j : jobs_) {
    if (j->worker.valid()) j->worker.wait();
    // A pack never handed over may still be checking scenes that name the loaded packs' assets.
    j->pack.reset();
  }
}

std::shared_ptr<AssetPackRequest> AssetPackDelivery::retrieve(const std::string& packName,
                                                              std::vector<std::string> mustBuild) {
  for (auto& r : done_)
    if (r->packName() == packName && r->succeeded()) return r;
  for (auto& j : jobs_)
    if (j->request->packName() == packName) return j->request;
  auto job = std::make_unique<Job>();
  job->request = std::make_shared<AssetPackRequest>();
  job->request->name_ = packName;
  job->mustBuild = std::move(mustBuild);
  auto req = job->request;
  if (stopped_) {
    job->ready = true;
    finish(*job, nullptr);
    return req;
  }
  Job* j = job.get();
  MainThreadQueue* queue = &engine_.mainThread();
  // The job outlives its worker: shutdown waits for every worker before jobs go.
  j->worker = std::async(std::launch::async, [source = source_, packName, j, queue, this] {
    j->pack = source(packName, j->errors);
    // The scenes opened next compile here, off the main thread; their classes' checks need the
    // engine and run when the pack is handed over.
    // A version that passed the whole check before needs none of it.
    if (j->pack && !j->pack->checkedEarlier())
      for (const std::string& scene : j->mustBuild) (void)j->pack->sceneErrors(scene);
    j->ready = true;
    queue->post([this] { collect(); });
  });
  jobs_.push_back(std::move(job));
  return req;
}

bool AssetPackDelivery::retrieveNow(const std::string& packName) {
  if (engine_.scenes().hasPack(packName)) return true;
  Job job;
  job.request = std::make_shared<AssetPackRequest>();
  job.request->name_ = packName;
  finish(job, source_(packName, job.errors));
  return job.request->succeeded();
}

void AssetPackDelivery::checkScenesOpenedNext(Job& job, const ContentPack& pack) {
  NamedPacks packs;
  for (const auto& p : engine_.scenes().packs()) packs.emplace_back(p->name(), p.get());
  packs.emplace_back(pack.name(), &pack);
  SceneCheck check(engine_, packs);
  for (const std::string& scene : job.mustBuild) {
    auto holder = std::find_if(packs.begin(), packs.end(), [&](const auto& p) { return p.second->hasScene(scene); });
    if (holder == packs.end()) {
      job.errors.push_back(ContentError{job.request->packName() + "/pack.json", "", "scenes",
                                        "no scene \"" + scene + "\", which the game opens next"});
      continue;
    }
    for (ContentError& e : check.run(*holder->second, scene)) job.errors.push_back(std::move(e));
  }
  // A check that compared scenes and a scene's own may name one problem twice.
  std::vector<ContentError> unique;
  for (ContentError& e : job.errors)
    if (std::none_of(unique.begin(), unique.end(), [&](const ContentError& u) { return u.text() == e.text(); }))
      unique.push_back(std::move(e));
  job.errors = std::move(unique);
}

void AssetPackDelivery::finish(Job& job, std::unique_ptr<ContentPack> pack) {
  AssetPackRequest& r = *job.request;
  if (pack && !job.mustBuild.empty() && !pack->checkedEarlier()) {
    checkScenesOpenedNext(job, *pack);
    if (!job.errors.empty()) pack.reset();
  }
  r.finished_ = true;
  r.errors_ = std::move(job.errors);
  if (pack) {
    engine_.assets().addFallback(&pack->assets());
    engine_.scenes().addPack(std::move(pack));
    r.error_ = AssetPackError::NoError;
  } else if (r.errors_.empty()) {
    r.error_ = AssetPackError::PackNotFound;
    engine_.log().error("content pack \"" + r.packName() + "\" not found in " + (contentDir_ / r.packName()).string());
  } else {
    r.error_ = AssetPackError::ContentInvalid;
    engine_.log().error("content pack \"" + r.packName() + "\" is invalid (" + std::to_string(r.errors_.size()) +
                        " errors):");
    for (const auto& e : r.errors_) engine_.log().error("  " + e.text());
  }
  done_.push_back(job.request);
}

void AssetPackDelivery::onFrameStart() {
  if (!waitForWorker_) return;
  for (auto& j : jobs_)
    if (j->worker.valid()) j->worker.wait();
}

void AssetPackDelivery::collect() {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    Job& j = **it;
    // Unready jobs are passed over, so a quick pack can arrive before a slower one requested
    // earlier. One call takes all that are ready, and a later posted call may find nothing.
    if (!j.ready) {
      ++it;
      continue;
    }
    // `ready` is set before the worker posts, so the worker may still be running here.
    j.worker.wait();
    finish(j, std::move(j.pack));
    it = jobs_.erase(it);
  }
}

}  // namespace snow
