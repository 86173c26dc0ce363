/*
 * Paints flat sprites into a texture on the CPU, as an orthographic camera sees them. Render()
 * asks visible() for the sprites in drawing order, each reduced to a centre and two half axes on
 * the camera's plane, and draw() then blends them one by one into the target. The list and texture
 * version from the last Render() are kept, so a later call can add new sprites to the old picture
 * instead of starting again. That shortcut holds only while nothing else has written to the target
 * since.
 */
#include "platform/render/canvas_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

void CanvasSprite::describe(ClassBuilder<CanvasSprite>& b) {
  b.field("size", &CanvasSprite::size)
      .field("color", &CanvasSprite::color)
      .field("material", &CanvasSprite::material)
      .field("shape", &CanvasSprite::shape)
      .field("blend", &CanvasSprite::blend)
      .field("order", &CanvasSprite::order)
      .field("sprite", &CanvasSprite::sprite);
}

void CanvasCamera::describe(ClassBuilder<CanvasCamera>& b) {
  // reach() divides by twice this size, hence a minimum above zero.
  b.field("orthographicSize", &CanvasCamera::orthographicSize, rule::minimum(0.001))
      .field("targetTexture", &CanvasCamera::targetTexture)
      .field("cullingMask", &CanvasCamera::cullingMask)
      .operation("Render", &CanvasCamera::Render);
}

namespace {

// Texel centres sit at half steps, hence the -0.5: with w = 4 and u = 0.5, x is 1.5 and texels 1
// and 2 mix equally. At the borders both neighbours clamp to the edge texel, so the picture
// neither wraps nor darkens. Needs a texture of at least one texel each way.
Color bilinear(const Texture& t, float u, float v) {
  const int w = t.width(), h = t.height();
  const float x = u * static_cast<float>(w) - 0.5f;
  const float y = v * static_cast<float>(h) - 0.5f;
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const float fx = x - fx0, fy = y - fy0;
  const int x0 = std::clamp(static_cast<int>(fx0), 0, w - 1), x1 = std::clamp(static_cast<int>(fx0) + 1, 0, w - 1);
  const int y0 = std::clamp(static_cast<int>(fy0), 0, h - 1), y1 = std::clamp(static_cast<int>(fy0) + 1, 0, h - 1);
  const Color* px = t.pixels().data();
  const auto row0 = static_cast<std::size_t>(y0) * static_cast<std::size_t>(w);
  const auto row1 = static_cast<std::size_t>(y1) * static_cast<std::size_t>(w);
  const Color a = px[row0 + static_cast<std::size_t>(x0)], b = px[row0 + static_cast<std::size_t>(x1)];
  const Color c = px[row1 + static_cast<std::size_t>(x0)], d = px[row1 + static_cast<std::size_t>(x1)];
  auto mix = [fx, fy](float p, float q, float r, float s) {
    return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + s * fx) * fy;
  };
  return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

/// A sprite's own coordinates (a, b; -1..1 across it) at a canvas point, as two rows of a
/// matrix worked out once per sprite.
struct Unplace {
  // Inverts the matrix whose columns are axisX and axisY. With axes (2, 0) and (0, 1), an offset
  // of (1, 0) from the centre gives a = 0.5, b = 0. The determinant must not be zero; visible()
  // drops such sprites.
  explicit Unplace(const CanvasCamera::Placed& p) : centre(p.centre) {
    const float det = p.axisX.x * p.axisY.y - p.axisX.y * p.axisY.x;
    ax = p.axisY.y / det;
    ay = -p.axisY.x / det;
    bx = -p.axisX.y / det;
    by = p.axisX.x / det;
  }
  Vec2 centre;
  float ax, ay, bx, by;
};

/// What a sprite makes of texel `dst` at its own coordinates (a, b); `dst` outside it.
Color shade(const CanvasCamera::Placed& p, Color dst, float a, float b) {
  float weight = 1;
  // Round fades from 1 at the centre to 0 at the rim: a = 0.5, b = 0 weighs 0.75.
  if (p.shape == CanvasSprite::Shape::Round) {
    weight = 1 - (a * a + b * b);
    if (weight <= 0) return dst;
  } else if (std::fabs(a) > 1 || std::fabs(b) > 1) {
    return dst;
  }
  Color c = p.color;
  if (p.texture) {
    const Color t = bilinear(*p.texture, (a + 1) * 0.5f, (b + 1) * 0.5f);
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  // Replace takes the colour as it is, alpha included; neither the fade nor the alpha weakens it,
  // and the shape only cuts its outline.
  if (p.blend == CanvasSprite::Blend::Replace) return c;
  // Otherwise each channel keeps the larger value, so drawing the same sprite twice changes
  // nothing more. Red 0.8 with alpha 0.5 and weight 0.75 offers 0.3, which shows only where the
  // texel holds less.
  const float k = weight * clamp01(c.a);
  return Color{std::max(dst.r, c.r * k), std::max(dst.g, c.g * k), std::max(dst.b, c.b * k), dst.a};
}

/// The texels a sprite may cover, clipped to a `w` x `h` target seeing a square of half side `s`.
Texture::Rect reach(const CanvasCamera::Placed& p, int w, int h, float s) {
  // Half extents of the upright box around the turned sprite. With s = 1, w = 8, centre 0 and ex =
  // 0.25, the edges fall on texels 3 and 5, and the one-texel margin makes it 2 up to 6. A sprite
  // wholly outside gives an empty rectangle, which draw() skips.
  const float ex = std::fabs(p.axisX.x) + std::fabs(p.axisY.x);
  const float ey = std::fabs(p.axisX.y) + std::fabs(p.axisY.y);
  auto texel = [s](float canvas, int n) { return (canvas + s) / (2 * s) * static_cast<float>(n); };
  const int x0 = std::max(0, static_cast<int>(std::floor(texel(p.centre.x - ex, w))) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(texel(p.centre.y - ey, h))) - 1);
  const int x1 = std::min(w, static_cast<int>(std::ceil(texel(p.centre.x + ex, w))) + 1);
  const int y1 = std::min(h, static_cast<int>(std::ceil(texel(p.centre.y + ey, h))) + 1);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

/// Untouched snow everywhere, as one write.
void clearWhole(Texture& t) {
  t.setPixels(0, 0, t.width(), t.height(),
              std::vector<Color>(static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()),
                                 Color{0, 0, 0, 1}));
}

}  // namespace

// The texture's version is compared as well as its pointer, so repainting a sprite's texture
// counts as a change. The order field is left out because Render() notices a changed sequence
// itself. Stored pointers are compared, never followed.
bool CanvasCamera::Placed::sameAs(const Placed& o) const {
  return sprite == o.sprite && shape == o.shape && blend == o.blend && centre == o.centre && axisX == o.axisX &&
         axisY == o.axisY && color == o.color && texture == o.texture && textureVersion == o.textureVersion;
}

std::vector<CanvasCamera::Placed> CanvasCamera::visible() const {
  const Transform& cam = transform();
  const Vec3 origin = cam.position(), right = cam.right(), up = cam.up();
  std::vector<Placed> out;
  struct World {
    const Transform* of;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::vector<World> parents;
  for (CanvasSprite* s : scene().findAll<CanvasSprite>()) {
    if (!s->isActiveAndEnabled()) continue;
    const int layer = s->sceneObject().layer;
    // A layer outside 0..31 has no bit in the mask and is not culled.
    if (layer >= 0 && layer < 32 && !(static_cast<std::uint32_t>(cullingMask) & (1u << static_cast<unsigned>(layer))))
      continue;
    const Transform& t = s->transform();
    // A transform's world values are worked out up its whole chain at each ask; the sprites of a
    // canvas share a parent, whose values are taken once.
    Vec3 position = t.localPosition(), scale = t.localScale();
    Quat rotation = t.localRotation();
    if (const Transform* parent = t.parent()) {
      auto known = std::find_if(parents.begin(), parents.end(), [&](const World& w) { return w.of == parent; });
      if (known == parents.end())
        known = parents.insert(parents.end(), {parent, parent->position(), parent->rotation(), parent->lossyScale()});
      position = known->position + known->rotation * known->scale.scaled(position);
      rotation = (known->rotation * rotation).normalized();
      scale = known->scale.scaled(scale);
    }
    // Half the size, because a sprite's own coordinates run from -1 to 1: size 2 at scale 3 gives
    // an axis 3 long.
    const Vec3 ax = rotation * Vec3::right() * (scale.x * s->size.x * 0.5f);
    const Vec3 ay = rotation * Vec3::up() * (scale.y * s->size.y * 0.5f);
    Placed p;
    p.sprite = s;
    p.shape = s->shape;
    p.blend = s->blend;
    const Vec3 c = position - origin;
    // Distance along the camera's forward is dropped, so a sprite shows at any depth, even behind
    // the camera.
    p.centre = {dot(c, right), dot(c, up)};
    p.axisX = {dot(ax, right), dot(ax, up)};
    p.axisY = {dot(ay, right), dot(ay, up)};
    // Seen edge on, it covers nothing.
    if (std::fabs(p.axisX.x * p.axisY.y - p.axisX.y * p.axisY.x) < 1e-12f) continue;
    p.color = s->color;
    p.texture = s->material ? s->material->getTexture(material_property::kBaseMap) : nullptr;
    if (p.texture == targetTexture.get()) p.texture = nullptr;  // a canvas cannot show itself
    p.textureVersion = p.texture ? p.texture->version() : 0;
    out.push_back(p);
  }
  // Stable, so sprites of equal order keep the order they were found in, and Render() can match
  // this list against the last one.
  std::stable_sort(out.begin(), out.end(),
                   [](const Placed& a, const Placed& b) { return a.sprite->order < b.sprite->order; });
  return out;
}

void CanvasCamera::draw(Texture& into, const Placed& p) const {
  const int w = into.width(), h = into.height();
  const float s = orthographicSize;
  const Texture::Rect r = reach(p, w, h, s);
  if (r.width == 0) return;
  std::vector<Color> block(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
  bool touched = false;
  const Color* px = into.pixels().data();
  const Unplace u(p);
  for (int y = 0; y < r.height; ++y) {
    const int ty = r.y + y;
    // Canvas position of the texel's centre, relative to the sprite's: with h = 8 and s = 1, row 4
    // lies at 4.5 / 8 * 2 - 1 = 0.125. Row 0 is the bottom of the view.
    const float qy = (static_cast<float>(ty) + 0.5f) / static_cast<float>(h) * 2 * s - s - u.centre.y;
    const Color* src = px + static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) + static_cast<std::size_t>(r.x);
    Color* out = block.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width);
    for (int x = 0; x < r.width; ++x) {
      const float qx = (static_cast<float>(r.x + x) + 0.5f) / static_cast<float>(w) * 2 * s - s - u.centre.x;
      const Color dst = src[x];
      out[x] = shade(p, dst, qx * u.ax + qy * u.ay, qx * u.bx + qy * u.by);
      touched = touched || !(out[x] == dst);
    }
  }
  // The block also carries unchanged texels of the rectangle, copied from the target. If no texel
  // differs, nothing is written.
  if (touched) into.setPixels(r.x, r.y, r.width, r.height, block);
}

// Draws from the base each time and leaves Render()'s record of its last picture alone.
void CanvasCamera::renderWhole(Texture& into) const {
  clearWhole(into);
  for (const Placed& p : visible()) draw(into, p);
}

void CanvasCamera::Render() {
  Texture* into = targetTexture.get();
  if (!into) return;
  std::vector<Placed> now = visible();
  // A different target, or one written to since the last Render(), no longer holds the picture
  // that new sprites could be added to.
  bool whole = into != drawnInto_ || into->version() != drawnVersion_;
  std::vector<const Placed*> fresh;
  if (!whole) {
    // Sprites only ever press deeper, so new ones can be drawn over the last picture; anything
    // that moved, changed or went needs the picture again from the base.
    // Both lists are in drawing order, so what was drawn before turns up in the same order.
    std::size_t kept = 0;
    for (const Placed& p : now) {
      if (kept < drawn_.size() && drawn_[kept].sprite == p.sprite) {
        if (!drawn_[kept].sameAs(p)) whole = true;
        ++kept;
      } else {
        // A replacing sprite can lower what lies beneath it, so its place in the order matters and
        // it cannot simply go on top.
        if (p.blend == CanvasSprite::Blend::Replace) whole = true;
        fresh.push_back(&p);
      }
    }
    // Some earlier sprite was not met again. From A, B, C to A, C, the walk stops at B with kept =
    // 1 of 3, so all is redrawn; from A, C to A, B, C, both are met and only B is drawn.
    if (kept != drawn_.size()) whole = true;
  }
  if (whole) {
    clearWhole(*into);
    for (const Placed& p : now) draw(*into, p);
  } else {
    for (const Placed* p : fresh) draw(*into, *p);
  }
  drawn_ = std::move(now);
  drawnInto_ = into;
  // Read after drawing, so that this call's own writes are not taken for someone else's next time.
  drawnVersion_ = into->version();
}

}  // namespace snow
