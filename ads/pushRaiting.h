#pragma once
#include <memory>
#include <optional>

#include "platform/component_type.h"
#include "platform/review/review_service.h"

namespace snow {

/// Asks the store's review service for its rating dialog: first a review-flow token, then a
/// launch with it. Whether a dialog shows is the store's choice; the game only learns whether
/// each stage ended without an error.
class pushRaiting : public Component {
 public:
  /// The review-service client, made by `CallPop`.
  std::unique_ptr<ReviewClient> _client;
  /// The token of the last successful request; none after a launch.
  std::optional<ReviewFlowToken> _token;

  /// Requests a flow with a new client and launches it when the request succeeds.
  void CallPop();
  /// Launches the flow with the token already held; nothing without a client or token.
  void pushPopUp();

  static void describe(ClassBuilder<pushRaiting>& b);

 private:
  Routine requestFlow();
  Routine launchFlow();
  std::shared_ptr<ReviewOperation> launch_;  // the launch under way, if any
};

}  // namespace snow
