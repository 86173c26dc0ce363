#include "app/window_loop.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/audio/sdl_audio_output.h"
#include "platform/device_info.h"
#include "platform/window/pass_timer.h"
#include "platform/window/renderer.h"
#include "platform/window/screenshot_file.h"
#include "platform/window/window.h"

namespace snow {

WindowFrontEnd::WindowFrontEnd(Engine& engine, std::unique_ptr<Window> window, std::unique_ptr<Renderer> renderer)
    : engine_(engine),
      window_(std::move(window)),
      renderer_(std::move(renderer)),
      audio_(SdlAudioOutput::open(engine)) {
  engine_.onRender = [this] {
    auto start = std::chrono::steady_clock::now();
    renderer_->draw(window_->drawableWidth(), window_->drawableHeight());
    drawMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
}

WindowFrontEnd::~WindowFrontEnd() {
  engine_.onRender = nullptr;
  audio_.reset();
  renderer_.reset();  // its GL objects go while the context is still there
}

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(Engine& engine, std::string& error) {
  auto window = Window::open({}, error);
  if (!window) return nullptr;
  // Without a display SDL quietly falls back to drawing in memory: a window nobody sees.
  // Only someone who asked for that driver by name gets it.
  std::string driver = window->videoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;
  }
  auto renderer = Renderer::create(engine, {}, error);
  if (!renderer) return nullptr;
  engine.log().info("window: " + window->glDescription());
  // What draws the game is the machine's graphics device as far as the game's choices go; a
  // device given in the environment still has the last word.
  window->describeGraphics(engine.device());
  if (auto wrong = applyDeviceEnvironment(engine.device())) {
    error = *wrong;
    return nullptr;
  }
  // The first frame lays the canvases out for the screen the player sees.
  window->pumpEvents(engine);
  return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(engine, std::move(window), std::move(renderer)));
}

void WindowFrontEnd::saveScreenshot() {
  std::error_code ec;
  std::filesystem::path dir = engine_.dataDir() / "screenshots";
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path file = uniqueScreenshotPath(dir, std::time(nullptr));
  if (renderer_->saveScreenshot(file)) engine_.log().info("screenshot saved: " + file.string());
}

std::string WindowFrontEnd::frameReport() const {
  std::string out = "frame time over " + stats_.report() + " (" + std::to_string(passByPassFrames_) +
                    " more drawn pass by pass to time each pass)\ngame logic: " + logic_.report() +
                    "\ndrawing calls: " + calls_.report() + "\nswap and finish: " + present_.report() + "\n" +
                    scaleReport(scales_) + "\nlast frame: " + std::to_string(renderer_->stats().drawCalls) +
                    " draw calls, " + std::to_string(renderer_->stats().triangles) + " triangles";
  std::string passes = renderer_->passTimes().report();
  return passes.empty() ? out : out + "\n" + passes;
}

void WindowFrontEnd::run(const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!engine_.quitRequested() && !(stop && stop())) {
    FrontEndKeys keys = window_->pumpEvents(engine_);
    RenderOptions& options = renderer_->options();
    if (keys.toggleStats) showStats_ = options.debugColliders = !showStats_;
    if (keys.toggleHelp)
      options.helpLines = options.helpLines.empty() ? keyHelpLines(engine_.input()) : std::vector<std::string>{};
    // Every pass's figures take frames drawn pass by pass: more of them while someone reads them.
    options.passByPassEvery = showStats_ || timePassesWhole_ ? kPassByPassWatched : kPassByPassPlaying;
    options.overlayLines.clear();
    if (showStats_) {
      options.overlayLines = stats_.overlay(renderer_->stats());
      for (std::string& line : renderer_->passTimes().overlay()) options.overlayLines.push_back(std::move(line));
    }
    if (engine_.quitRequested()) break;
    auto start = Clock::now();
    float dt = std::min(std::chrono::duration<float>(start - last).count(), kMaxFrameTime);
    last = start;
    drawMs_ = 0;
    engine_.runFrame(dt);
    // The frame is still in the back buffer until the swap.
    if (keys.screenshot) saveScreenshot();
    auto drawn = Clock::now();
    window_->swap();
    renderer_->finish();
    auto end = Clock::now();
    double took = std::chrono::duration<double, std::milli>(end - start).count();
    // A frame drawn pass by pass measured its passes; the frame figures are the others'.
    if (renderer_->lastFramePassByPass()) {
      ++passByPassFrames_;
    } else {
      stats_.add(took);
      logic_.add(std::chrono::duration<double, std::milli>(drawn - start).count() - drawMs_);
      calls_.add(drawMs_);
      present_.add(std::chrono::duration<double, std::milli>(end - drawn).count());
      scales_.add(renderer_->stats().renderScale);
    }
    renderer_->frameTook(took);
    // Vsync normally paces the loop; where the driver ignores it, keep to the target rate
    // (or 60 frames a second) instead of spinning.
    int fps = engine_.time().targetFrameRate();
    auto budget = std::chrono::microseconds(1000000 / (fps > 0 ? fps : 60));
    std::this_thread::sleep_until(start + budget);
  }
}

}  // namespace snow
