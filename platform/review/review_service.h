#pragma once
// The app store's in-app review service, as a local stand-in: a client asks for a review flow
// (a token), then launches the flow with it. Each stage finishes on a worker thread, like a
// store round trip would, and its result reaches the game through the engine's main-thread
// queue, so the game only ever sees it at the frame's drain step. Outcomes are settable.
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "platform/routine.h"
#include "platform/services.h"

namespace snow {

class Engine;

enum class ReviewError { NoError, NetworkError, PlayStoreNotFound, InvalidRequest };
std::string_view reviewErrorName(ReviewError e);

/// What a review-flow request yields: a token that launches the flow once.
struct ReviewFlowToken {
  std::uint64_t id = 0;
};

/// One stage of the exchange, for a routine to wait on. Only the main thread changes it.
class ReviewOperation : public AsyncOperation {
 public:
  bool isDone() const override { return done_; }
  ReviewError error() const { return error_; }
  /// The token a request yields (meaningful when it ended without an error).
  const ReviewFlowToken& token() const { return token_; }

 private:
  friend class ReviewService;
  bool done_ = false;
  ReviewError error_ = ReviewError::NoError;
  ReviewFlowToken token_;
};

class ReviewService;

/// A client of the review service (the game makes a new one for each prompt).
class ReviewClient {
 public:
  explicit ReviewClient(ReviewService& service) : service_(&service) {}
  /// Asks for a review flow; done with an error, or with a token.
  std::shared_ptr<ReviewOperation> requestReviewFlow();
  /// Launches the flow of `token`; done with an error code. Whether a dialog shows is the store's choice.
  std::shared_ptr<ReviewOperation> launchReviewFlow(const ReviewFlowToken& token);

 private:
  ReviewService* service_;
};

/// The engine service (`ReviewService::of(engine)` registers it on first use).
class ReviewService : public Service {
 public:
  /// How the next stages end (tests and headless runs set them).
  struct Outcomes {
    ReviewError request = ReviewError::NoError;
    ReviewError launch = ReviewError::NoError;
    /// s of real time a stage takes when the engine is not deterministic.
    float latency = 0.2f;
  };

  /// `waitForWorkers`: a deterministic run takes each result in the frame after the call.
  ReviewService(Engine& engine, bool waitForWorkers);
  ~ReviewService() override;
  /// The engine's review service, registered on first use.
  static ReviewService& of(Engine& engine);

  std::unique_ptr<ReviewClient> createClient() { return std::make_unique<ReviewClient>(*this); }
  void setOutcomes(Outcomes o) { outcomes_ = o; }
  const Outcomes& outcomes() const { return outcomes_; }
  /// Requests and launches asked for so far.
  int requests() const { return requests_; }
  int launches() const { return launches_; }
  /// Launches that ended without an error (the store may have shown its dialog).
  int launchesSucceeded() const { return launchesSucceeded_; }

  /// Waits for the workers of earlier frames, so their results arrive in this frame's drain.
  void onFrameStart() override;
  /// Ends the workers; later stages end at once with NetworkError, on the main thread's next drain.
  void shutdown() override;

 private:
  friend class ReviewClient;
  std::shared_ptr<ReviewOperation> start(bool launch, std::uint64_t token);
  void waitForWorkers();

  Engine& engine_;
  bool waitForWorkers_;
  Outcomes outcomes_;
  int requests_ = 0, launches_ = 0, launchesSucceeded_ = 0;
  std::uint64_t nextToken_ = 1;
  std::vector<std::future<void>> workers_;
  std::atomic<bool> stopped_{false};
};

}  // namespace snow
