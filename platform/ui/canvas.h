#pragma once
#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

/// Root of a user interface. On the screen (the default) it scales to the screen with a
/// reference resolution; in the world it stays where its transform puts it, a canvas unit being
/// a metre times its scale, and what is in front of it hides it. While active, a root canvas is
/// a user-interface batch of its scene's render world, drawn from its graphics each frame the
/// window draws.
class Canvas : public Component, public UserInterfacePart, public UiSource, public WorldUiSource {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  /// Pixels the layout was made for; (0, 0) lays out in screen pixels.
  Vec2 referenceResolution{0, 0};
  /// 0 matches the screen's width, 1 its height.
  float matchWidthOrHeight = 0.5f;
  static void describe(ClassBuilder<Canvas>& b);
  /// Scale and size to the screen (engine, each frame); does nothing when they already fit.
  void layOut(Vec2 screen);
  /// Times layOut changed anything.
  int layoutCount() const { return layouts_; }

  // In both lists, so code may move it between the screen and the world while it shows; each
  // fills only in its own mode.
  void enterRenderWorld(RenderWorld& world) override {
    drawn_ = world.addUi(*this, sceneOrder());
    drawnInWorld_ = world.addWorldUi(*this, sceneOrder());
  }
  void leaveRenderWorld(RenderWorld& world) override {
    world.remove(std::exchange(drawn_, 0));
    world.remove(std::exchange(drawnInWorld_, 0));
  }
  int uiOrder() const override { return sortingOrder; }
  void fillUi(std::vector<UiItem>& items) const override;
  void fillWorldUi(RenderList::WorldUi& batch) const override;

 private:
  int layouts_ = 0;
  RenderHandle drawn_ = 0, drawnInWorld_ = 0;
};

}  // namespace snow
