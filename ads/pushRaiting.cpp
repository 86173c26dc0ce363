/*
 * Runs a store review in two coroutine stages. `CallPop` makes a client and starts the request; a
 * successful request stores its token and goes on to `pushPopUp`, which starts the launch if none
 * is running.
 */
#include "ads/pushRaiting.h"

#include "core/prefs_store.h"
#include "platform/engine.h"

namespace snow {

void pushRaiting::describe(ClassBuilder<pushRaiting>& b) {
  b.operation("CallPop", &pushRaiting::CallPop)
      .operation("pushPopUp", &pushRaiting::pushPopUp)
      .value("_client", [](const pushRaiting& p) { return p._client != nullptr; })
      .value("_token", [](const pushRaiting& p) { return p._token ? static_cast<int>(p._token->id) : 0; });
}

void pushRaiting::CallPop() {
  _client = ReviewService::of(engine()).createClient();
  startRoutine(requestFlow());
}

void pushRaiting::pushPopUp() {
  // A second launch while one runs would spend the same token twice.
  if (!_client || !_token || (launch_ && !launch_->isDone())) return;
  startRoutine(launchFlow());
}

Routine pushRaiting::requestFlow() {
  auto request = _client->requestReviewFlow();
  co_await waitFor(request);
  if (request->error() != ReviewError::NoError) co_return;
  _token = request->token();
  pushPopUp();
}

// Dereferences `_token`, which `pushPopUp` has checked. The token is dropped before the error is
// read, so a failed launch uses it up too.
Routine pushRaiting::launchFlow() {
  auto launch = launch_ = _client->launchReviewFlow(*_token);
  co_await waitFor(launch);
  _token.reset();
  if (launch->error() == ReviewError::NoError) keys::ShowedReview.set(prefs(), 1);
}

}  // namespace snow
