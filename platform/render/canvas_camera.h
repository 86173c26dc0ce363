#pragma once
// An orthographic camera that draws flat sprites into a texture: the texture painter's canvas.
// It draws on the CPU, so the same scene gives the same texels with or without a window, and
// the window only uploads the rectangles that changed.
#include <cstdint>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

/// A flat picture on a canvas, facing its canvas camera: a rectangle or a round dent of `size`
/// (in its own units, times its scale) that shows `color`, times its material's "_BaseMap".
class CanvasSprite : public Component {
 public:
  enum class Shape { Rect, Round };
  enum class Blend {
    /// Writes its colour (the canvas base).
    Replace,
    /// Keeps the larger of what is there and its colour, weighted by its alpha: texels are
    /// pressed deeper and never lifted, so the order of such sprites does not matter.
    Deepest,
  };
  Vec2 size{1, 1};
  Color color{1, 1, 1, 1};
  Ref<Material> material;
  Shape shape = Shape::Rect;
  Blend blend = Blend::Deepest;
  /// Drawn after lower ones; equal ones in scene order.
  int order = 0;
  /// What a cursor shows; the canvas does not draw it.
  Ref<Sprite> sprite;

  static void describe(ClassBuilder<CanvasSprite>& b);
};

class CanvasCamera : public Component {
 public:
  /// Half the side of the square it sees, in its own plane.
  float orthographicSize = 0.5f;
  Ref<Texture> targetTexture;
  /// Layers whose sprites it draws (bits); -1 draws all.
  int cullingMask = -1;

  /// Draws the canvas into `targetTexture`: only the sprites new since its last draw, unless
  /// the base or a drawn sprite changed, the target changed, or someone else wrote into it.
  void Render();
  /// The whole canvas drawn afresh into `into`, at its size.
  void renderWhole(Texture& into) const;

  /// As part of the frame's rendering: after every component's updates.
  void onAfterFrame() override { Render(); }
  static void describe(ClassBuilder<CanvasCamera>& b);

  /// A sprite as this camera sees it: in its plane, in canvas units from its centre.
  struct Placed {
    const CanvasSprite* sprite = nullptr;
    CanvasSprite::Shape shape = CanvasSprite::Shape::Rect;
    CanvasSprite::Blend blend = CanvasSprite::Blend::Deepest;
    Vec2 centre, axisX, axisY;
    Color color;
    const Texture* texture = nullptr;
    std::uint64_t textureVersion = 0;
    bool sameAs(const Placed& o) const;
  };

 private:
  std::vector<Placed> visible() const;
  void draw(Texture& into, const Placed& p) const;
  std::vector<Placed> drawn_;
  const Texture* drawnInto_ = nullptr;
  std::uint64_t drawnVersion_ = 0;
};

inline std::vector<std::string> enumNames(CanvasSprite::Shape) { return {"Rect", "Round"}; }
inline std::vector<std::string> enumNames(CanvasSprite::Blend) { return {"Replace", "Deepest"}; }

}  // namespace snow
