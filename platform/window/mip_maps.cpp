/*
 * Shrinks a texture on the CPU by averaging square blocks of texels whose side is a power of two.
 * Both rectangle functions take their bounds from reducedSide, so what reducedRect returns can go
 * straight to reducedPixels, which gives its texels row by row.
 */
#include "platform/window/mip_maps.h"

#include <algorithm>

namespace snow {

namespace {

// Levels worth dropping: past 30 every side is one texel anyway.
int levels(int limit) { return std::clamp(limit, 0, 30); }

}  // namespace

int reducedSide(int side, int limit) { return std::max(1, side >> levels(limit)); }

// Shifts the first and last texel touched rather than position and width, so a change straddling
// two blocks covers both. With a side of 5 and limit 1 the reduced side is 2; texel 4 shifts to 2
// and is clamped to 1, the column that averages texels 2 to 4.
Texture::Rect reducedRect(const Texture& t, int limit, Texture::Rect r) {
  const int shift = levels(limit), w = reducedSide(t.width(), limit), h = reducedSide(t.height(), limit);
  auto first = [&](int at, int side) { return std::clamp(at >> shift, 0, side - 1); };
  auto last = [&](int end, int side) { return std::clamp((end - 1) >> shift, 0, side - 1); };
  const int x0 = first(r.x, w), y0 = first(r.y, h), x1 = last(r.x + r.width, w), y1 = last(r.y + r.height, h);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::vector<Color> reducedPixels(const Texture& t, int limit, Texture::Rect r) {
  const int shift = levels(limit), w = reducedSide(t.width(), limit), h = reducedSide(t.height(), limit);
  // Texels of the full texture that reduced texel `i` of `count` along a side of `side` covers.
  auto span = [shift](int i, int count, int side) {
    const int from = std::min(side, i << shift);
    // The last texel runs to the full side: for 5 texels halved to 2, the spans are 0 to 2 and 2
    // to 5, ends exclusive.
    const int to = i == count - 1 ? side : std::min(side, (i + 1) << shift);
    return std::pair{from, std::max(to, from + 1)};
  };
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(std::max(0, r.width)) * static_cast<std::size_t>(std::max(0, r.height)));
  const std::vector<Color>& px = t.pixels();
  for (int y = r.y; y < r.y + r.height; ++y) {
    const auto [y0, y1] = span(y, h, t.height());
    for (int x = r.x; x < r.x + r.width; ++x) {
      const auto [x0, x1] = span(x, w, t.width());
      Color sum{0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const Color& c =
              px[static_cast<std::size_t>(sy) * static_cast<std::size_t>(t.width()) + static_cast<std::size_t>(sx)];
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
        }
      const float n = static_cast<float>((x1 - x0) * (y1 - y0));
      out.push_back({sum.r / n, sum.g / n, sum.b / n, sum.a / n});
    }
  }
  return out;
}

}  // namespace snow
