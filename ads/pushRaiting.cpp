#include "ads/pushRaiting.h"

#include "core/prefs_store.h"
#include "platform/ads/review_service.h"
#include "platform/engine.h"
#include "platform/services.h"

namespace snow {

void pushRaiting::describe(ClassBuilder<pushRaiting>& b) {
  b.operation("CallPop", &pushRaiting::CallPop)
      .operation("pushPopUp", &pushRaiting::pushPopUp)
      .value("client", [](const pushRaiting& p) { return p.hasClient(); })
      .value("token", [](const pushRaiting& p) { return p.hasToken(); });
}

void pushRaiting::CallPop() {
  client_ = engine().services().find<ReviewService>();
  if (!client_) {
    log().errorOnce("pushRaiting.CallPop", sceneObject().path() + " (pushRaiting): no review service is registered");
    return;
  }
  startRoutine(requestFlow());
}

Routine pushRaiting::requestFlow() {
  auto request = client_->requestReviewFlow();
  co_await waitFor(request);
  if (request->error() != ReviewError::NoError) co_return;
  token_ = request->token();
  startRoutine(launchFlow());
}

void pushRaiting::pushPopUp() {
  if (!client_ || token_.empty()) return;
  startRoutine(launchFlow());
}

Routine pushRaiting::launchFlow() {
  auto launch = client_->launchReviewFlow(token_);
  co_await waitFor(launch);
  token_.clear();
  if (launch->error() == ReviewError::NoError) keys::ShowedReview.set(prefs(), 1);
}

}  // namespace snow
