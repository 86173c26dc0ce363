#pragma once
// A local stand-in for the app store's in-app review service: a client requests a review flow
// (answered with a token or an error) and launches it with the token (answered with an error
// code). Each answer comes after a short wait from a worker thread, through the engine's
// main-thread queue, so the game sees it on the main thread.
#include <memory>
#include <string>

#include "platform/routine.h"
#include "platform/services.h"

namespace snow {

class Engine;

enum class ReviewError { NoError, PlayStoreNotFound, InvalidRequest };

/// One asynchronous step of the exchange; a routine can wait for it.
class ReviewOperation : public AsyncOperation {
 public:
  bool isDone() const override { return done_; }
  ReviewError error() const { return error_; }
  /// The review flow's token (a request that ended without an error).
  const std::string& token() const { return token_; }

 private:
  friend class ReviewService;
  bool done_ = false;
  ReviewError error_ = ReviewError::NoError;
  std::string token_;
};

/// The review service (an engine service). Its client is the service itself.
class ReviewService : public Service {
 public:
  /// Seconds of real (unscaled engine) time each step takes.
  explicit ReviewService(Engine& engine, float stepSeconds = 0.3f);

  /// How the next requests and launches end.
  void setRequestOutcome(ReviewError e) { requestOutcome_ = e; }
  void setLaunchOutcome(ReviewError e) { launchOutcome_ = e; }
  std::shared_ptr<const ReviewOperation> requestReviewFlow();
  std::shared_ptr<const ReviewOperation> launchReviewFlow(const std::string& token);
  /// Launches that ended without an error (the dialog may or may not have shown).
  int launches() const { return launches_; }

  void onFrameStart() override;
  void shutdown() override { stopped_ = true; }

 private:
  struct Pending {
    std::shared_ptr<ReviewOperation> op;
    double due = 0;
    ReviewError outcome = ReviewError::NoError;
    bool launch = false;
  };
  std::shared_ptr<const ReviewOperation> begin(ReviewError outcome, bool launch);

  Engine& engine_;
  float stepSeconds_;
  ReviewError requestOutcome_ = ReviewError::NoError, launchOutcome_ = ReviewError::NoError;
  std::vector<Pending> pending_;
  int nextToken_ = 1;
  int launches_ = 0;
  bool stopped_ = false;
};

}  // namespace snow
