#include "app/signals.h"

#include <csignal>

namespace snow {
namespace {

// A signal handler can reach nothing else: the one process-wide value, written only by it.
volatile std::sig_atomic_t gSignal = 0;

extern "C" void onStopSignal(int signal) { gSignal = signal; }

struct sigaction gPrevious[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

}  // namespace

StopSignals::StopSignals() {
  gSignal = 0;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Blocking calls carry on (the console reader); the next signal of the kind acts as usual.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
}

bool StopSignals::requested() { return gSignal != 0; }

std::string StopSignals::name() {
  switch (gSignal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return {};
  }
}

int StopSignals::exitCode() { return 128 + static_cast<int>(gSignal); }

}  // namespace snow
