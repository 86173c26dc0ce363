#pragma once
#include <memory>
#include <string>

#include "platform/component_type.h"

namespace snow {

class ReviewService;

/// Asks the store's review service for its rating dialog: requests a review flow, then launches it.
class pushRaiting : public Component {
 public:
  /// Requests a flow and, when it comes without an error, launches it.
  void CallPop();
  /// Launches the flow with the token already held; nothing without a client or a token.
  void pushPopUp();
  static void describe(ClassBuilder<pushRaiting>& b);

  bool hasClient() const { return client_ != nullptr; }
  bool hasToken() const { return !token_.empty(); }

 private:
  Routine requestFlow();
  Routine launchFlow();
  ReviewService* client_ = nullptr;
  std::string token_;
};

}  // namespace snow
