#pragma once
#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

/// Root of a screen-space user interface. With a reference resolution it scales to the screen.
/// While active, a root canvas is a user-interface batch of its scene's render world, drawn
/// from its graphics each frame the window draws.
class Canvas : public Component, public UserInterfacePart, public UiSource {
 public:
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

  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addUi(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  int uiOrder() const override { return sortingOrder; }
  void fillUi(std::vector<UiItem>& items) const override;

 private:
  int layouts_ = 0;
  RenderHandle drawn_ = 0;
};

}  // namespace snow
