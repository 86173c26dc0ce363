/*
 * Keeps texels and material properties on the CPU and counts their changes, so a reader can tell
 * what is new since it last looked. Texel writes go through markDirty, which raises the version
 * and keeps a short list of changed rectangles. From that list and the version a reader last saw,
 * changesSince gives the rectangles to fetch, or asks for the whole texture. Material setters
 * raise a version of their own, and the getters fall back to defaults for properties that were not
 * set.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/asset_type.h"
#include "platform/component_type.h"
#include "platform/in_quotes.h"

namespace snow {

namespace {

// Past this many separate rectangles the front end is better off sending the whole texture.
constexpr std::size_t kMaxDirtyRects = 16;

// The comparisons include equality, so neighbours that share only an edge or corner count:
// one-texel rectangles at x 0 and x 1 in the same row meet, since 1 <= 0 + 1.
bool overlapsOrTouches(const Texture::Rect& a, const Texture::Rect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// The result may cover texels neither rectangle had: (0,0) and (1,1), one texel each, give a 2 by
// 2 square.
Texture::Rect unite(const Texture::Rect& a, const Texture::Rect& b) {
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Zero and negative sides become 1, so a texture has at least one texel.
int sanitizeSide(int v) { return std::clamp(v, 1, 8192); }

// Pixels a side content may ask for; code may make larger ones.
constexpr int kMaxContentSide = 4096;

}  // namespace

Texture::Texture(std::string name, int width, int height, Color fillColor)
    : Asset(std::move(name)), width_(sanitizeSide(width)), height_(sanitizeSide(height)), fill_(fillColor) {
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fillColor);
}

// Loading writes the side and colour fields directly, so the finish step has to allocate texels to
// match them.
void Texture::describe(ClassBuilder<Texture>& b) {
  b.field("width", &Texture::width_, rule::range(1, kMaxContentSide))
      .field("height", &Texture::height_, rule::range(1, kMaxContentSide))
      .field("color", &Texture::fill_)
      .field("float", &Texture::isFloat_)
      .field("mipmaps", &Texture::mipmaps_)
      .finish([](Texture& t, AssetFinish&) { t.resize(t.width_, t.height_, t.fill_); });
}

// Counts halvings of the longer side down to 1: a side of 256 gives 9 levels, a side of 5 gives 3
// (5, 2, 1).
int Texture::mipLevels() const { return std::bit_width(static_cast<unsigned>(std::max(width_, height_))); }

Color Texture::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Texture::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = c;
  markDirty({x, y, 1, 1});
}

// The block is clipped to the texture, but `src` keeps its full row length `w`. With x = -2 and w
// = 4, columns 0 and 1 come from source columns 2 and 3. A source that is too short writes
// nothing.
void Texture::setPixels(int x, int y, int w, int h, const std::vector<Color>& src) {
  if (w <= 0 || h <= 0 || src.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return;
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col)
      pixels_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(col)] =
          src[static_cast<std::size_t>(row - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(col - x)];
  markDirty({x0, y0, x1 - x0, y1 - y0});
}

void Texture::fill(Color c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
  markDirty({0, 0, width_, height_});
}

void Texture::setMipmaps(bool on) {
  if (mipmaps_ == on) return;
  mipmaps_ = on;
  levels_.clear();
  markDirty({0, 0, width_, height_});
}

// A level that was set is returned as stored; a missing one is averaged from the level above,
// which may itself be stored or averaged, back to the base. Averaged levels are not kept, so each
// call works them out again.
std::vector<Color> Texture::levelPixels(int level) const {
  if (level <= 0) return pixels_;
  const auto at = static_cast<std::size_t>(level);
  if (at < levels_.size() && !levels_[at].empty()) return levels_[at];
  const std::vector<Color> above = levelPixels(level - 1);
  const int aw = levelSide(width_, level - 1), ah = levelSide(height_, level - 1);
  const int w = levelSide(width_, level), h = levelSide(height_, level);
  std::vector<Color> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color sum{0, 0, 0, 0};
      int n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // Once a side above is down to 1, both samples on that axis read the same texel; it
          // counts twice, so the average stays even.
          const int sx = std::min(2 * x + dx, aw - 1), sy = std::min(2 * y + dy, ah - 1);
          const Color c =
              above[static_cast<std::size_t>(sy) * static_cast<std::size_t>(aw) + static_cast<std::size_t>(sx)];
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
          ++n;
        }
      const float k = 1.0f / static_cast<float>(n);
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = {
          sum.r * k, sum.g * k, sum.b * k, sum.a * k};
    }
  return out;
}

// Texels of the wrong count, or for a level past the last, are ignored. Later writes to the base
// leave a stored level as it is; resize and a change of the mipmap flag drop it.
void Texture::setLevelPixels(int level, std::vector<Color> texels) {
  if (level <= 0) {
    setPixels(0, 0, width_, height_, texels);
    return;
  }
  if (level >= mipCount() || texels.size() != static_cast<std::size_t>(levelSide(width_, level)) *
                                                  static_cast<std::size_t>(levelSide(height_, level)))
    return;
  const auto at = static_cast<std::size_t>(level);
  // Levels skipped here stay empty, which levelPixels takes as not set.
  if (levels_.size() <= at) levels_.resize(at + 1);
  levels_[at] = std::move(texels);
  // Written rectangles carry no level, so a changed level marks the whole texture.
  markDirty({0, 0, width_, height_});
}

void Texture::resize(int w, int h, Color fillColor) {
  levels_.clear();
  width_ = sanitizeSide(w);
  height_ = sanitizeSide(h);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fillColor);
  // Old rectangles refer to the old size; every reader from before this version must fetch
  // everything.
  written_.clear();
  wholeSince_ = ++version_;
}

void Texture::markDirty(Rect r) {
  ++version_;
  if (r.width >= width_ && r.height >= height_) {
    written_.clear();
    wholeSince_ = version_;
    return;
  }
  // Merge with what it touches, so a brush stroke stays one rectangle.
  for (std::size_t i = 0; i < written_.size();) {
    if (overlapsOrTouches(written_[i].rect, r)) {
      r = unite(written_[i].rect, r);
      written_.erase(written_.begin() + static_cast<std::ptrdiff_t>(i));
      // The grown rectangle may now reach one that was already passed over, so the search starts
      // again.
      i = 0;
    } else {
      ++i;
    }
  }
  // The merged rectangle takes the newest version, so a reader that saw only its older part
  // fetches it again. Appending also keeps the list ordered by version, with the oldest in front.
  written_.push_back({r, version_});
  if (written_.size() > kMaxDirtyRects) {
    // The oldest goes: a reader from before it fetches everything.
    wholeSince_ = std::max(wholeSince_, written_.front().version);
    // If the dropped rectangle had version 5, a reader at 4 now fetches everything, while one at 5
    // already has it.
    written_.erase(written_.begin());
  }
}

// `seen` is the version the reader last fetched; an up-to-date reader gets no rectangles and
// `whole` unset.
Texture::Changes Texture::changesSince(std::uint64_t seen) const {
  Changes c;
  if (seen >= version_) return c;
  if (seen < wholeSince_) {
    c.whole = true;
    return c;
  }
  for (const Written& w : written_)
    if (w.version > seen) c.rects.push_back(w.rect);
  return c;
}

void Material::describe(ClassBuilder<Material>& b) {
  b.field("shader", &Material::shader_, rule::nonEmpty())
      .field("colors", &Material::colors_)
      .field("floats", &Material::floats_)
      .field("textures", &Material::textures_)
      // The kinds the window draws meshes with are the registry's (a game folder adds its own);
      // skies and particles it draws itself.
      .finish([](Material& m, AssetFinish& f) {
        const ShaderRegistry& kinds = f.registry().shaderKinds();
        if (kinds.find(m.shader_) || m.shader_ == shader_kind::kSky || m.shader_ == shader_kind::kParticle) return;
        std::string known;
        for (const auto& k : kinds.all()) known += k->name + ", ";
        f.fail("shader", inQuotes(m.shader_) + " is not one of " + known + std::string(shader_kind::kSky) + ", " +
                             std::string(shader_kind::kParticle));
      });
}

void Material::setShader(std::string s) {
  shader_ = std::move(s);
  ++version_;
}

// The key string is built only when the property is new. The version rises even if the value stays
// the same.
void Material::setFloat(std::string_view property, float v) {
  auto it = floats_.find(property);
  if (it == floats_.end()) floats_.emplace(std::string(property), v);
  else it->second = v;
  ++version_;
}

float Material::getFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::setColor(std::string_view property, Color c) {
  auto it = colors_.find(property);
  if (it == colors_.end()) colors_.emplace(std::string(property), c);
  else it->second = c;
  ++version_;
}

// A missing colour reads as white, which leaves whatever it multiplies unchanged.
Color Material::getColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color{1, 1, 1, 1} : it->second;
}

void Material::setTexture(std::string_view property, Texture* texture) {
  auto it = textures_.find(property);
  if (it == textures_.end()) textures_.emplace(std::string(property), Ref<Texture>(texture));
  else it->second = Ref<Texture>(texture);
  ++version_;
}

// Null means either never set or set to no texture; hasProperty tells the two apart.
Texture* Material::getTexture(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second.get();
}

bool Material::hasProperty(std::string_view property) const {
  return floats_.contains(property) || colors_.contains(property) || textures_.contains(property);
}

// The copy has its own property tables but refers to the same textures, so writing into one of
// them shows in both materials. The version count is not carried over.
std::unique_ptr<Material> Material::clone(std::string name) const {
  auto m = std::make_unique<Material>(std::move(name), shader_);
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->textures_ = textures_;
  return m;
}

}  // namespace snow
