#pragma once
// The window front end (a window, GL, the renderer, screenshots) lives in a module of its own,
// snowhaul_front_end.so beside the program, loaded only when a window or a picture is asked
// for: a headless game maps no window, GL or audio library.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace snow {

class Engine;
struct ShotArgs;

/// The game in a window, as the module opened it.
class GameWindow {
 public:
  virtual ~GameWindow() = default;
  /// Plays until the window is closed, the game quits or `stop` says so (a signal).
  virtual void run(const std::function<bool()>& stop) = 0;
  /// The frame times of the run so far, with each pass's (`play --stats`).
  virtual std::string frameReport() const = 0;
  /// Draws each pass to the end before the next, so that each pass's figures are its whole
  /// cost (`play --stats`; the F3 overlay does so while it shows).
  virtual void timePassesWhole() = 0;
};

/// What the module offers. Its code runs against the program's own engine: the program
/// exports its symbols, and the module links no copy of them.
struct FrontEndModule {
  /// Opens the window and its renderer and gives the engine the window's screen size, so
  /// call it before the engine starts; nullptr with `error` when no window can be had.
  std::unique_ptr<GameWindow> (*openWindow)(Engine& engine, std::string& error);
  /// `snowhaul shot`: runs headless like `run`, draws the last frame with an offscreen GL
  /// context and saves it as a PNG. Returns the program's exit code.
  int (*shot)(const ShotArgs& args);
};

/// The name of the module's one exported function, which returns its FrontEndModule.
inline constexpr const char* kFrontEndEntry = "snowhaul_front_end";

/// Loads the module from beside the program (or $SNOWHAUL_FRONT_END); nullopt with `error`
/// when it is missing or cannot be loaded. It stays loaded for the life of the process.
std::optional<FrontEndModule> loadFrontEnd(std::string& error);

}  // namespace snow
