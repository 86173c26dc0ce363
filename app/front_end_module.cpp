// The entry of the window front end module (see app/front_end.h).
#include "app/front_end.h"
#include "app/shot_command.h"
#include "app/window_loop.h"

namespace {

std::unique_ptr<snow::GameWindow> openWindow(snow::Engine& engine, std::string& error) {
  return snow::WindowFrontEnd::open(engine, error);
}

constexpr snow::FrontEndModule kModule{openWindow, snow::shotCommand};

}  // namespace

extern "C" __attribute__((visibility("default"))) const snow::FrontEndModule* snowhaul_front_end() { return &kModule; }
