#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/ref.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

class Component;
class Graphic;
class Scene;
class SceneObject;

/// Routes pointer changes to the user interface: the topmost pointer-catching graphic under
/// the pointer decides which object gets the press, the drag and the click.
class UiEvents {
 public:
  /// Root canvases take the screen's size (engine, each frame before dispatch).
  void layOut(Scene& scene, Vec2 screen);
  /// Routes the frame's pointer changes; with `input`, buttons whose shortcut action was
  /// pressed this frame are clicked too.
  void dispatch(Scene& scene, const std::vector<PointerChange>& changes, const Input* input = nullptr);
  /// The topmost pointer-catching graphic at a screen point, or nullptr.
  Graphic* hit(Scene& scene, Vec2 screen) const;
  /// Where a mouse hovers without pressing (window front end), or nullopt when it is away;
  /// the control under it hears of entry and exit at the next dispatch.
  void setHover(std::optional<Vec2> screen) { hover_ = screen; }
  /// Forgets presses and what it found (a scene change).
  void reset() {
    presses_.clear();
    hovered_ = nullptr;
    hoverStale_ = true;
    shortcutScene_ = nullptr;
    shortcutButtons_.clear();
    cachedScene_ = nullptr;
    canvases_.clear();
  }

 private:
  /// Root canvases in drawing order, found again only when the scene's structure changed.
  const std::vector<class Canvas*>& canvases(Scene& scene) const;
  struct Press {
    Ref<Component> down, click, drag;
    Vec2 pressPosition, last;
    bool dragging = false;
    /// The pointer is over the object that took the press.
    bool over = true;
  };
  void updateHover(Scene& scene);
  void dispatchShortcuts(Scene& scene, const Input& input);
  std::map<int, Press> presses_;
  std::optional<Vec2> hover_, lastHover_;
  std::uint64_t hoverVersion_ = 0;
  bool hoverStale_ = true;
  // Buttons with a shortcut, found again when the scene's structure changes.
  const Scene* shortcutScene_ = nullptr;
  std::uint64_t shortcutVersion_ = 0;
  std::vector<Ref<class Button>> shortcutButtons_;
  std::map<std::string, bool, std::less<>> actionWasInUse_;
  Ref<Component> hovered_;
  mutable const Scene* cachedScene_ = nullptr;
  mutable std::uint64_t cachedVersion_ = 0;
  mutable std::vector<class Canvas*> canvases_;
};

}  // namespace snow
