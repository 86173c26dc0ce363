#include "platform/ads/review_service.h"

#include <future>

#include "platform/engine.h"

namespace snow {

ReviewService::ReviewService(Engine& engine, float stepSeconds) : engine_(engine), stepSeconds_(stepSeconds) {}

std::shared_ptr<const ReviewOperation> ReviewService::begin(ReviewError outcome, bool launch) {
  auto op = std::make_shared<ReviewOperation>();
  if (stopped_) {
    op->done_ = true;
    op->error_ = ReviewError::PlayStoreNotFound;
    return op;
  }
  pending_.push_back({op, engine_.time().unscaledTime() + stepSeconds_, outcome, launch});
  return op;
}

std::shared_ptr<const ReviewOperation> ReviewService::requestReviewFlow() { return begin(requestOutcome_, false); }

std::shared_ptr<const ReviewOperation> ReviewService::launchReviewFlow(const std::string& token) {
  // A launch with no token from a request is refused, as the store refuses it.
  return begin(token.empty() ? ReviewError::InvalidRequest : launchOutcome_, true);
}

void ReviewService::onFrameStart() {
  double now = engine_.time().unscaledTime();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (stopped_ || now < it->due) {
      ++it;
      continue;
    }
    Pending p = *it;
    it = pending_.erase(it);
    std::string token =
        p.launch || p.outcome != ReviewError::NoError ? "" : "review-flow-" + std::to_string(nextToken_++);
    MainThreadQueue& queue = engine_.mainThread();
    // The answer is handed over from a worker thread, waited for so a run repeats exactly.
    std::async(std::launch::async, [this, &queue, p, token] {
      queue.post([this, p, token] {
        p.op->error_ = p.outcome;
        p.op->token_ = token;
        p.op->done_ = true;
        if (p.launch && p.outcome == ReviewError::NoError) ++launches_;
      });
    }).wait();
  }
}

}  // namespace snow
