/*
 * Runs each request or launch as a timed wait on its own thread, then posts the result to the main
 * thread's queue. The outcome is settled when the stage starts; the worker just delays it, and the
 * operation changes when the queue runs the posted closure. In deterministic mode the delay is
 * zero and the frame start waits for the workers, so thread timing does not decide which frame
 * sees a result.
 */
#include "platform/review/review_service.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/engine.h"

namespace snow {

std::string_view reviewErrorName(ReviewError e) {
  switch (e) {
    case ReviewError::NoError: return "NoError";
    case ReviewError::NetworkError: return "NetworkError";
    case ReviewError::PlayStoreNotFound: return "PlayStoreNotFound";
    case ReviewError::InvalidRequest: return "InvalidRequest";
  }
  return "Unknown";
}

std::shared_ptr<ReviewOperation> ReviewClient::requestReviewFlow() { return service_->start(false, 0); }

std::shared_ptr<ReviewOperation> ReviewClient::launchReviewFlow(const ReviewFlowToken& token) {
  return service_->start(true, token.id);
}

ReviewService::ReviewService(Engine& engine, bool waitForWorkers) : engine_(engine), waitForWorkers_(waitForWorkers) {}

ReviewService::~ReviewService() { shutdown(); }

ReviewService& ReviewService::of(Engine& engine) {
  if (ReviewService* s = engine.services().find<ReviewService>()) return *s;
  return engine.services().add<ReviewService>(engine, engine.config().deterministic);
}

std::shared_ptr<ReviewOperation> ReviewService::start(bool launch, std::uint64_t token) {
  auto op = std::make_shared<ReviewOperation>();
  ReviewError error = launch ? outcomes_.launch : outcomes_.request;
  // A token is good for one launch; a made-up or spent one is refused like the store would.
  if (launch && (token == 0 || token >= nextToken_)) error = ReviewError::InvalidRequest;
  // Ids count up from 1, leaving 0 to mean no token. After one granted request nextToken_ is 2, so
  // the check above lets id 1 through and refuses 2.
  if (!launch && error == ReviewError::NoError) op->token_.id = nextToken_++;
  ++(launch ? launches_ : requests_);
  // Comes last so that a stopped service overrides every other outcome, InvalidRequest included.
  if (stopped_) error = ReviewError::NetworkError;
  // Holds a shared reference to the operation, so the caller may drop its own before the result
  // arrives.
  auto finish = [this, op, error, launch] {
    op->error_ = error;
    op->done_ = true;
    if (launch && error == ReviewError::NoError) ++launchesSucceeded_;
  };
  // The service outlives every posted result: the queue is closed before services go.
  if (stopped_) {
    engine_.mainThread().post(finish);
    return op;
  }
  float latency = waitForWorkers_ ? 0.0f : outcomes_.latency;
  MainThreadQueue* queue = &engine_.mainThread();
  // Drops finished workers without blocking, as the zero wait merely polls; otherwise the list
  // would grow until shutdown outside deterministic mode.
  workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                [](std::future<void>& f) {
                                  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                }),
                 workers_.end());
  workers_.push_back(std::async(std::launch::async, [queue, finish, latency, this] {
    // Sleeps in short steps so that shutdown need not wait out a long latency.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(latency);
    while (!stopped_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queue->post(finish);
  }));
  return op;
}

void ReviewService::waitForWorkers() {
  for (auto& w : workers_)
    if (w.valid()) w.wait();
  workers_.clear();
}

void ReviewService::onFrameStart() {
  if (waitForWorkers_) waitForWorkers();
}

void ReviewService::shutdown() {
  // Must be set before waiting: sleeping workers see it at their next 5 ms step and still post the
  // outcome they started with.
  stopped_ = true;
  waitForWorkers();
}

}  // namespace snow
