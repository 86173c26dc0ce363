#include "platform/ui/image.h"

#include "platform/ui/ui_geometry.h"

namespace snow {

namespace {

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void Image::addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const {
  Color c = shownColor();
  const Sprite* s = sprite.get();
  if (s) c = times(s->tint, c);
  if (c.a <= 0) return;
  if (imageType == Type::Filled && fillAmount() < 1)
    place.quad(fillTriangles(fillMethod, fillOrigin, fillAmount()), c, false, out);
  else place.quad(UiPlacement::wholeRect(), c, true, out);
  if (!s || s->size.x <= 0 || s->size.y <= 0) return;
  for (const SpriteRect& r : s->rects) {
    // Sprite pixels from its centre to the unit square of the image.
    Vec2 a{0.5f + r.min.x / s->size.x, 0.5f + r.min.y / s->size.y};
    Vec2 b{0.5f + r.max.x / s->size.x, 0.5f + r.max.y / s->size.y};
    Color rc = r.color;
    rc.a *= shownColor().a;
    place.quad({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, a.y}, {b.x, b.y}, {a.x, b.y}}, rc, false, out);
  }
}

void Image::describe(ClassBuilder<Image>& b) {
  describeGraphic(b);
  b.field("sprite", &Image::sprite)
      .field("imageType", &Image::imageType, {"Simple", "Sliced", "Filled"})
      .field("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial360"})
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount_);
}

}  // namespace snow
