#include "app/shot_command.h"

#include <filesystem>
#include <iostream>

#include "app/engine_setup.h"
#include "app/game.h"
#include "app/headless_runner.h"
#include "app/script.h"
#include "app/signals.h"
#include "platform/scene.h"
#include "platform/ui/ui_events.h"
#include "platform/window/renderer.h"
#include "platform/window/window.h"

namespace snow {

int shotCommand(const ShotArgs& a) {
  const ScriptStepRegistry steps = gameScriptSteps();
  std::optional<Script> script = loadRunScript(a.run.scriptFile, steps, std::cerr);
  if (!script) return 2;
  // Refuse a folder that is not there now, not after a long run.
  std::filesystem::path folder = std::filesystem::path(a.outFile).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::cerr << "snowhaul shot: --out: the folder " << folder.string() << " does not exist\n";
    return 2;
  }
  // No X server is needed: without a display SDL draws through Mesa in memory.
  preferOffscreenVideo();
  std::string error;
  // The picture is drawn into a buffer of its own; the window only carries the GL context.
  auto window = Window::open(
      {.title = "Snowhaul shot", .width = 64, .height = 64, .resizable = false, .vsync = false, .hidden = true}, error);
  if (!window) {
    std::cerr << "snowhaul shot: " << error << "\n";
    return 1;
  }
  HeadlessStart start = headlessStart(a.run);
  start.screenWidth = a.width;
  start.screenHeight = a.height;
  StartedEngine started = startHeadlessEngine(start);
  if (!started.engine) {
    std::cerr << "snowhaul shot: " << started.error << "\n";
    return started.exitCode;
  }
  Engine& engine = *started.engine;
  auto renderer = Renderer::create(engine, {}, error);
  if (!renderer) {
    std::cerr << "snowhaul shot: " << error << "\n";
    return 1;
  }
  // The renderer goes first, as it would at the end of this function.
  const auto finish = [&](int code) {
    renderer.reset();
    return closeEngine(engine, "shot", code);
  };
  HeadlessRunner runner(engine, static_cast<float>(a.run.frameTime), std::cout);
  const bool played = runner.playRun(*script, a.run);
  if (StopSignals::requested()) {
    std::cerr << "snowhaul shot: stopped by " << StopSignals::name() << "; no picture taken\n";
    return finish(StopSignals::exitCode());
  }
  if (!played) {
    std::cerr << "snowhaul shot: " << runner.error() << "\n";
    return finish(1);
  }
  // A scene that took over at the end of the last frame has not been laid out yet.
  engine.ui().layOut(engine.scene(), {static_cast<float>(a.width), static_cast<float>(a.height)});
  if (!renderer->drawOffscreen(a.width, a.height)) {
    std::cerr << "snowhaul shot: the GL driver refuses a " << a.width << "x" << a.height << " picture\n";
    return finish(1);
  }
  if (!renderer->saveScreenshot(a.outFile)) {
    std::cerr << "snowhaul shot: cannot write " << a.outFile << "\n";
    return finish(1);
  }
  std::cout << "snowhaul shot: " << a.outFile << " (" << a.width << "x" << a.height << ", scene "
            << engine.scene().name() << ", frame " << engine.time().frameCount() << ")" << std::endl;
  return finish(0);
}

}  // namespace snow
