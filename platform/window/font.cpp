#include "platform/window/font.h"

// The implementation lives in Debian's libstb; only the declarations are wanted here.
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace snow {

namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 224;  // 32..255: ASCII and Latin-1
// Labels are baked at the next step up and drawn a little smaller: a window being resized
// would otherwise bake a new atlas for every size it passes through.
constexpr std::array<int, 22> kSizeSteps = {8,  10, 12, 14, 16, 18, 20, 24,  28,  32,  36,
                                            40, 48, 56, 64, 72, 80, 96, 112, 128, 160, 192};

int sizeStep(float pixelSize) {
  for (int s : kSizeSteps)
    if (static_cast<float>(s) >= pixelSize) return s;
  return kSizeSteps.back();
}

// One code point from UTF-8, advancing `i`; malformed bytes read as '?'.
int nextCodepoint(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  int cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

int glyphIndex(int cp) {
  if (cp == '\t' || cp == 0xA0) cp = ' ';
  if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
  return cp - kFirstChar;
}

}  // namespace

struct Font::Impl {
  struct Sized {
    FontAtlas atlas;
    std::vector<stbtt_packedchar> chars;
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
  };

  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  std::map<int, std::unique_ptr<Sized>> sizes;

  Sized& sized(float pixelSize) {
    int px = sizeStep(pixelSize);
    auto& slot = sizes[px];
    if (slot) return *slot;
    slot = std::make_unique<Sized>();
    Sized& s = *slot;
    s.atlas.pixelSize = px;
    s.chars.resize(kCharCount);
    // About 13 em-squares across hold the set; grow until it fits.
    for (int side = 64; side <= 4096; side *= 2) {
      if (side < px * 12) continue;
      s.atlas.side = side;
      s.atlas.alpha.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
      stbtt_pack_context pc;
      if (!stbtt_PackBegin(&pc, s.atlas.alpha.data(), side, side, 0, 1, nullptr)) continue;
      int ok = stbtt_PackFontRange(&pc, data.data(), 0, STBTT_POINT_SIZE(static_cast<float>(px)), kFirstChar,
                                   kCharCount, s.chars.data());
      stbtt_PackEnd(&pc);
      if (ok) break;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px));
    s.ascent = static_cast<float>(ascent) * scale;
    s.descent = static_cast<float>(descent) * scale;
    s.lineGap = static_cast<float>(gap) * scale;
    return s;
  }

  float advance(const Sized& s, std::string_view text) const {
    float w = 0;
    for (std::size_t i = 0; i < text.size();)
      w += s.chars[static_cast<std::size_t>(glyphIndex(nextCodepoint(text, i)))].xadvance;
    return w;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::load(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path.string();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    error = "the font " + path.string() + " is not a TrueType font";
    return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

float Font::lineWidth(std::string_view text, float pixelSize) {
  Impl::Sized& s = impl_->sized(pixelSize);
  return impl_->advance(s, text) * pixelSize / static_cast<float>(s.atlas.pixelSize);
}

TextLayout Font::layout(std::string_view text, float pixelSize, float boxWidth, TextAlign align) {
  TextLayout out;
  if (!(pixelSize > 0) || !std::isfinite(pixelSize)) return out;
  Impl::Sized& s = impl_->sized(pixelSize);
  out.atlas = &s.atlas;
  const float k = pixelSize / static_cast<float>(s.atlas.pixelSize);  // atlas pixels to layout pixels
  const float limit = boxWidth > 0 ? boxWidth / k : 0;                // in atlas pixels

  // Break into lines: at '\n', and before a word that would cross the box's edge. A line is a
  // stretch of the text, so each glyph knows the byte it shows (rich text colours by it).
  struct Line {
    std::size_t begin = 0, end = 0;
  };
  std::vector<Line> lines;
  auto width = [&](Line l) { return impl_->advance(s, text.substr(l.begin, l.end - l.begin)); };
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    Line line{start, start};
    std::size_t w = start;
    while (w < end) {
      std::size_t next = text.find(' ', w);
      std::size_t wordEnd = next == std::string_view::npos || next > end ? end : next;
      bool empty = line.end == line.begin;
      Line candidate{empty ? w : line.begin, wordEnd};
      if (!empty && limit > 0 && width(candidate) > limit) {
        lines.push_back(line);
        line = {w, wordEnd};
      } else {
        line = candidate;
      }
      if (wordEnd == end) break;
      w = wordEnd + 1;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }

  const float lineHeight = (s.ascent - s.descent + s.lineGap) * k;
  const float block = static_cast<float>(lines.size()) * lineHeight - s.lineGap * k;
  float baseline = block / 2 - s.ascent * k;
  for (const Line& line : lines) {
    float lineWidth = width(line) * k;
    float x = align == TextAlign::Left    ? 0
              : align == TextAlign::Right ? boxWidth - lineWidth
                                          : (boxWidth - lineWidth) / 2;
    float penX = 0, penY = 0;  // atlas pixels, y down, as stb_truetype counts
    for (std::size_t i = line.begin; i < line.end;) {
      std::size_t at = i;
      int g = glyphIndex(nextCodepoint(text.substr(0, line.end), i));
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(s.chars.data(), s.atlas.side, s.atlas.side, g, &penX, &penY, &q, 0);
      if (q.x1 <= q.x0 || q.y1 <= q.y0) continue;  // a space
      out.glyphs.push_back(
          {x + q.x0 * k, baseline - q.y1 * k, x + q.x1 * k, baseline - q.y0 * k, q.s0, q.t0, q.s1, q.t1, at});
    }
    baseline -= lineHeight;
  }
  out.lines = static_cast<int>(lines.size());
  return out;
}

}  // namespace snow
