/*
 * Draws the image's own area first, as a partial fill, a rounded rectangle or a plain one, then
 * the sprite's rectangles and polygons over it in list order. Everything is expressed in the unit
 * square and placed by UiPlacement::quad.
 */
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
  // Tests the image's alpha without the sprite's tint, so a sprite with a clear tint still gets
  // its shapes drawn.
  if (shownColor().a <= 0) return;
  const Vec2 size = place.size();
  // A sprite of a clear colour is its shapes alone (an icon).
  if (c.a > 0) {
    // A partial fill takes precedence over cornerRadius. The radius is divided by each side, since
    // the points are in the unit square: 10 on a 200 by 100 image becomes (0.05, 0.1).
    if (imageType == Type::Filled && fillAmount() < 1)
      place.quad(fillTriangles(fillMethod, fillOrigin, fillAmount()), c, false, out);
    else if (cornerRadius > 0 && size.x > 0 && size.y > 0)
      place.quad(roundedRectTriangles({0, 0}, {1, 1}, {cornerRadius / size.x, cornerRadius / size.y}), c, false, out);
    else place.quad(UiPlacement::wholeRect(), c, true, out);
  }
  if (!s || s->size.x <= 0 || s->size.y <= 0) return;
  // Sprite pixels from its centre to the unit square of the image.
  auto unit = [s](Vec2 p) { return Vec2{0.5f + p.x / s->size.x, 0.5f + p.y / s->size.y}; };
  // Shapes keep their own colours and take only the image's alpha, so fading the image fades them
  // too.
  const float alpha = shownColor().a;
  for (const SpriteRect& r : s->rects) {
    Color rc = r.color;
    rc.a *= alpha;
    place.quad(roundedRectTriangles(unit(r.min), unit(r.max), {r.radius / s->size.x, r.radius / s->size.y}), rc, false,
               out);
  }
  for (const SpritePolygon& poly : s->polygons) {
    std::vector<Vec2> points;
    points.reserve(poly.points.size());
    for (Vec2 p : poly.points) points.push_back(unit(p));
    Color pc = poly.color;
    pc.a *= alpha;
    place.quad(convexTriangles(points), pc, false, out);
  }
}

void Image::describe(ClassBuilder<Image>& b) {
  describeGraphic(b);
  b.field("sprite", &Image::sprite)
      .field("imageType", &Image::imageType, {"Simple", "Sliced", "Filled"})
      .field("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial360"})
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount_)
      .field("cornerRadius", &Image::cornerRadius, rule::minimum(0));
}

}  // namespace snow
