/*
 * Computes how brushes press dents into a height map, and manages the painted map a surface owns.
 * One function, pressedTexel, decides a texel's value; stampWhole applies it to the whole map and
 * stamp only inside the brushes' rectangles, and both must give the same result. convert supplies
 * the map to stamp on, and the query methods read the red channel back as depth.
 */
#include "weather/SnowHeightMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "platform/scene_object.h"

namespace snow {

namespace track {

// The deepest brush wins; depths are not added up. The falloff is quadratic: size 2 gives a radius
// of 8 texels, so a texel centre 4 away has share 1 - 16/64 = 0.75, and strength 0.5 in white
// presses it to 0.375. Alpha passes through unchanged.
Color pressedTexel(Color source, int x, int y, int width, int height, std::span<const TrackBrush> brushes) {
  float depth = 0;
  for (const TrackBrush& b : brushes) {
    const float r = b.size * kTexelsPerSize;
    if (r <= 0) continue;
    const float dx = (static_cast<float>(x) + 0.5f) - b.coordinate.x * static_cast<float>(width);
    const float dy = (static_cast<float>(y) + 0.5f) - b.coordinate.y * static_cast<float>(height);
    const float share = 1 - (dx * dx + dy * dy) / (r * r);
    if (share > 0) depth = std::max(depth, std::min(1.0f, b.strength * b.color.r * share));
  }
  if (depth <= 0) return source;
  return {std::max(source.r, depth), std::max(source.g, depth), std::max(source.b, depth), source.a};
}

Texture::Rect footprint(const TrackBrush& b, int width, int height) {
  const float r = b.size * kTexelsPerSize;
  // Written as a negation so that a NaN radius is turned away too.
  if (!(r > 0) || b.strength * b.color.r <= 0) return {};
  // The bounds keep a texel of margin, which pressedTexel leaves as it was: centre 100 and radius
  // 8 give columns 91 to 108, though only 92 to 107 can change.
  const float cx = b.coordinate.x * static_cast<float>(width);
  const float cy = b.coordinate.y * static_cast<float>(height);
  // Texel centres sit at i + 0.5: those strictly inside the circle.
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - r - 0.5f)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - r - 0.5f)));
  const int x1 = std::min(width, static_cast<int>(std::ceil(cx + r + 0.5f)));
  const int y1 = std::min(height, static_cast<int>(std::ceil(cy + r + 0.5f)));
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void stampWhole(Texture& map, std::span<const TrackBrush> brushes) {
  const int w = map.width(), h = map.height();
  // A copy, so that every texel is computed from the map as it was before the pass.
  const std::vector<Color> scratch = map.pixels();
  std::vector<Color> drawn(scratch.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      drawn[i] = pressedTexel(scratch[i], x, y, w, h, brushes);
    }
  map.setPixels(0, 0, w, h, drawn);
}

void stamp(Texture& map, std::span<const TrackBrush> brushes) {
  const int w = map.width(), h = map.height();
  std::vector<Color> block;
  std::vector<Texture::Rect> rects;
  rects.reserve(brushes.size());
  for (const TrackBrush& b : brushes) rects.push_back(footprint(b, w, h));
  // Ranges are half open, so rectangles that only touch do not overlap. An empty one overlaps
  // nothing, while a non-empty one overlaps itself, which puts brush i in its own `near` list.
  auto overlap = [](const Texture::Rect& a, const Texture::Rect& b) {
    return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  };
  std::vector<TrackBrush> near;
  // Every rectangle is worked out from the brushes that reach into it (the others leave its
  // texels alone); a texel under two rectangles comes out the same the second time, since
  // pressing again to the same depth changes nothing.
  for (std::size_t i = 0; i < brushes.size(); ++i) {
    const Texture::Rect r = rects[i];
    if (r.width == 0) continue;
    near.clear();
    for (std::size_t j = 0; j < brushes.size(); ++j)
      if (overlap(r, rects[j])) near.push_back(brushes[j]);
    block.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    // Read afresh for each brush, so it includes the blocks already written in this call.
    const std::vector<Color>& src = map.pixels();
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const int tx = r.x + x, ty = r.y + y;
        block[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x)] =
            pressedTexel(src[static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) + static_cast<std::size_t>(tx)],
                         tx, ty, w, h, near);
      }
    map.setPixels(r.x, r.y, r.width, r.height, block);
  }
}

}  // namespace track

void SnowHeightMap::describe(ClassBuilder<SnowHeightMap>& b) {
  b.value("width", [](const SnowHeightMap& m) { return m.map_ ? m.map_->width() : 0; })
      .value("pressedTexels", [](const SnowHeightMap& m) { return m.pressedTexels(); })
      .value("deepest", [](const SnowHeightMap& m) { return m.deepest(); });
}

long SnowHeightMap::pressedTexels() const {
  if (!map_) return 0;
  return static_cast<long>(
      std::count_if(map_->pixels().begin(), map_->pixels().end(), [](Color c) { return c.r > 0; }));
}

float SnowHeightMap::deepest() const {
  float d = 0;
  if (map_)
    for (const Color& c : map_->pixels()) d = std::max(d, c.r);
  return d;
}

// Coordinates outside 0..1 take the nearest edge texel: on a 1024 map, 1.0 gives column 1024,
// clamped to 1023.
float SnowHeightMap::depthAt(Vec2 textureCoord) const {
  if (!map_) return 0;
  const int n = map_->width();
  const int x = std::clamp(static_cast<int>(textureCoord.x * static_cast<float>(n)), 0, n - 1);
  const int y =
      std::clamp(static_cast<int>(textureCoord.y * static_cast<float>(map_->height())), 0, map_->height() - 1);
  return map_->getPixel(x, y).r;
}

RenderTexture* SnowHeightMap::convert(MeshRenderer& surface) {
  Material& material = surface.material();
  Texture* current = material.getTexture(material_property::kHeightMap);
  if (!current) return nullptr;
  // Being a RenderTexture is what marks a map as painted, whoever made it. Later calls get the
  // same one back, and the tracks on it are kept.
  if (auto* painted = dynamic_cast<RenderTexture*>(current)) return painted;
  SceneObject& owner = surface.sceneObject();
  auto* holder = owner.getComponent<SnowHeightMap>();
  if (!holder) holder = &owner.addComponent<SnowHeightMap>();
  const int n = track::kHeightMapSize;
  holder->map_ = std::make_unique<RenderTexture>(owner.name + "HeightMap", n, n);
  // A full-size copy of the static map, nearest texel: it starts out flat in practice.
  std::vector<Color> texels(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  // Multiplying before the integer division keeps the scaling exact: from a 256-texel map, column
  // 5 reads 5 * 256 / 1024 = 1 and column 1023 reads 255.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)] =
          current->getPixel(x * current->width() / n, y * current->height() / n);
  holder->map_->setPixels(0, 0, n, n, texels);
  material.setTexture(material_property::kHeightMap, holder->map_.get());
  material.setTexture(material_property::kOcclusionMap, holder->map_.get());
  // The holder keeps ownership; callers must not delete the result.
  return holder->map_.get();
}

}  // namespace snow
