#pragma once
// Delivery of downloadable content packs. Here a pack is a folder of the content directory;
// retrieving it loads and checks it on a background thread, like a download would, and the
// finished pack reaches the game through the engine's main-thread queue.
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/content_pack.h"
#include "platform/routine.h"
#include "platform/services.h"

namespace snow {

class Engine;

enum class AssetPackError { NoError, PackNotFound, ContentInvalid };
std::string_view assetPackErrorName(AssetPackError e);

/// A retrieval that a routine can wait on. isDone() means the wait is over, for good or ill.
class AssetPackRequest : public AsyncOperation {
 public:
  bool isDone() const override { return finished_; }
  /// The pack is ready to use.
  bool succeeded() const { return finished_ && error_ == AssetPackError::NoError; }
  AssetPackError error() const { return error_; }
  const std::string& packName() const { return name_; }
  const std::vector<ContentError>& contentErrors() const { return errors_; }

 private:
  friend class AssetPackDelivery;
  std::string name_;
  bool finished_ = false;
  AssetPackError error_ = AssetPackError::NoError;
  std::vector<ContentError> errors_;
};

/// An engine service (registered by the engine itself).
class AssetPackDelivery : public Service {
 public:
  /// `waitForWorker`: headless runs take the result in the frame after the request, so a run repeats exactly.
  AssetPackDelivery(Engine& engine, std::filesystem::path contentDir, bool waitForWorker);
  ~AssetPackDelivery() override;

  /// Starts retrieving the named pack (again returns the same request). `mustBuild` names the
  /// scenes the caller opens next: the pack is refused (ContentInvalid) unless each is in a
  /// loaded pack or this one and passes its whole check, so a pack the game would dead-end in
  /// is not handed over.
  std::shared_ptr<AssetPackRequest> retrieve(const std::string& packName, std::vector<std::string> mustBuild = {});
  /// Loads at once, on this thread (tests, content work); false with the errors logged.
  bool retrieveNow(const std::string& packName);
  /// A deterministic run waits here for the workers of earlier frames, so their results
  /// arrive in this frame's main-thread work, whatever the machine's speed.
  void onFrameStart() override;
  /// Waits for the workers still loading; later requests are refused.
  void shutdown() override;

  /// Where packs come from: by default the content folder. Tests and tools give their own
  /// (a pack made in code, or nullptr with errors for a failed delivery).
  using Source =
      std::function<std::unique_ptr<ContentPack>(const std::string& pack, std::vector<ContentError>& errors)>;
  void setSource(Source source) { source_ = std::move(source); }

 private:
  struct Job {
    std::shared_ptr<AssetPackRequest> request;
    std::future<void> worker;
    // Written by the worker before it sets `ready`, read on the main thread after.
    std::unique_ptr<ContentPack> pack;
    std::vector<ContentError> errors;
    std::vector<std::string> mustBuild;
    std::atomic<bool> ready{false};
  };
  void finish(Job& job, std::unique_ptr<ContentPack> pack);
  /// Main thread: the whole check of the job's `mustBuild` scenes, their errors added to the job's.
  void checkScenesOpenedNext(Job& job, const ContentPack& pack);
  /// Main thread: hands every finished job's pack on, in the order they were asked for.
  void collect();
  Source folderSource() const;

  Engine& engine_;
  std::filesystem::path contentDir_;
  bool waitForWorker_;
  Source source_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::vector<std::shared_ptr<AssetPackRequest>> done_;
  bool stopped_ = false;
};

}  // namespace snow
