#pragma once
// The desktop front end's window: an OpenGL 3.3 core context and the events that feed the
// engine's input. SDL and GL stay inside window.cpp.
#include <memory>
#include <string>
#include <vector>

namespace snow {

class Engine;
class Input;
struct DeviceInfo;

struct WindowOptions {
  std::string title = "Snowhaul";
  /// Pixels, before any desktop scaling.
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool vsync = true;
  /// Never shown: for screenshots and tests, where only the GL context matters.
  bool hidden = false;
};

/// Keys meant for the front end itself, not the game.
struct FrontEndKeys {
  bool screenshot = false;   ///< F12
  bool toggleStats = false;  ///< F3: the frame-time overlay and bare box colliders on or off
  bool toggleHelp = false;   ///< F1: the keys in use
};

/// The help overlay's lines: the game's input actions by context, with the keys and pad
/// controls that drive them, and the front end's own keys.
std::vector<std::string> keyHelpLines(const Input& input);

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its GL context current; nullptr with `error` set when the
  /// video system, the window or a GL 3.3 core context cannot be had.
  [[nodiscard]] static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);

  /// Pixels the GL context draws to (more than the window's size on a high-density screen).
  int drawableWidth() const;
  int drawableHeight() const;
  /// Renderer and version of the GL context, for the log.
  std::string glDescription() const;
  /// The GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)", a GPU's name...).
  std::string glRenderer() const;
  /// What the live context says of the graphics device: name, maker, version, the largest
  /// texture, and whether float textures can be made and drawn into (tried, not assumed).
  void describeGraphics(DeviceInfo& into) const;
  /// SDL's video driver in use ("x11", "wayland", "offscreen"...).
  std::string videoDriver() const;

  /// Hands every waiting event to the engine: mouse and touch as pointers (from the bottom
  /// left, in drawable pixels), keys by the names the game uses, the drawable size as the
  /// device's screen size; closing the window asks the engine to quit. Reports the front
  /// end's own keys pressed since the last call.
  FrontEndKeys pumpEvents(Engine& engine);
  /// Shows the frame drawn since the last swap.
  void swap();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Makes SDL use its offscreen video driver when no display exists and the choice is still
/// open; it gives a real GL context with Mesa's software renderer and needs no X server.
void preferOffscreenVideo();

}  // namespace snow
