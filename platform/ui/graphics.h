#pragma once
// The visible pieces of the user interface: images, raw images and text labels.
#include <string>

#include "platform/asset.h"
#include "platform/component_type.h"

namespace snow {

/// Anything drawn on a canvas; with `raycastTarget` it also catches the pointer.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  template <class C>
  static void describeGraphic(ClassBuilder<C>& b) {
    b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
  }
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Ref<Sprite> sprite;
  Type imageType = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;

  /// 0 to 1; always kept in that range.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = clamp01(f); }

  static void describe(ClassBuilder<Image>& b);

 private:
  float fillAmount_ = 1;
};

class RawImage : public Graphic {
 public:
  std::string texture;
  /// Texture rectangle in texture units: position and size.
  Vec2 uvPosition{0, 0};
  Vec2 uvSize{1, 1};
  void setUvRect(float x, float y, float w, float h) {
    uvPosition = {x, y};
    uvSize = {w, h};
  }
  static void describe(ClassBuilder<RawImage>& b);
};

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  int fontSize = 24;
  Align alignment = Align::Center;
  static void describe(ClassBuilder<Text>& b);
};

/// Root of a screen-space user interface. With a reference resolution it scales to the screen.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  /// Pixels the layout was made for; (0, 0) lays out in screen pixels.
  Vec2 referenceResolution{0, 0};
  /// 0 matches the screen's width, 1 its height.
  float matchWidthOrHeight = 0.5f;
  static void describe(ClassBuilder<Canvas>& b);
  /// Scale and size to the screen (engine, each frame).
  void layOut(Vec2 screen);
};

}  // namespace snow
