#pragma once
// The game in a window: the window, its renderer and the real-time loop that feeds the engine
// the window's events and frame times.
#include <functional>
#include <memory>
#include <string>

#include "app/front_end.h"
#include "platform/engine.h"
#include "platform/window/frame_stats.h"

namespace snow {

class Renderer;
class SdlAudioOutput;
class Window;

class WindowFrontEnd : public GameWindow {
 public:
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  /// Opens the window and its renderer and gives the engine the window's screen size, so
  /// open it before the engine starts; nullptr with `error` when no window can be had.
  [[nodiscard]] static std::unique_ptr<WindowFrontEnd> open(Engine& engine, std::string& error);

  /// Plays until the window is closed, the game quits or `stop` says so (a signal).
  /// F12 saves a screenshot into the data folder; F3 shows or hides the frame-time overlay
  /// and bare box colliders; F1 the keys in use.
  void run(const std::function<bool()>& stop) override;
  std::string frameReport() const override;
  void timePassesWhole() override { timePassesWhole_ = true; }

 private:
  WindowFrontEnd(Engine& engine, std::unique_ptr<Window> window, std::unique_ptr<Renderer> renderer);
  void saveScreenshot();

  Engine& engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  FrameStats stats_;
  /// A frame's parts, ms: the engine's frame but its drawing, the drawing's calls (software GL
  /// shades vertices in them), the swap and the wait for the GL to finish drawing.
  FrameStats logic_, calls_, present_;
  double drawMs_ = 0;
  /// The share of the screen the world was drawn at, frame by frame.
  FrameStats scales_;
  bool showStats_ = false, timePassesWhole_ = false;
  std::size_t passByPassFrames_ = 0;
  /// The sound device; null when there is none (the game plays silent).
  std::unique_ptr<SdlAudioOutput> audio_;
};

/// One frame in this many is drawn pass by pass (RenderOptions::passByPassEvery) while the
/// pass figures are watched (F3, `--stats`), and otherwise.
inline constexpr int kPassByPassWatched = 20, kPassByPassPlaying = 120;

/// Longest frame time handed to the engine, s: after a stall (a dragged window, a debugger)
/// the game takes one long step instead of leaping ahead.
inline constexpr float kMaxFrameTime = 0.1f;

}  // namespace snow
