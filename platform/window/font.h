#pragma once
// Text for the user interface: a TrueType font rasterised into alpha atlases, one per size
// step, and labels laid out into glyph quads. stb_truetype stays inside font.cpp.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace snow {

/// Where a line sits in its box; the same order as a label's alignment.
enum class TextAlign { Left, Center, Right };

/// The font the front end draws every label with (Debian's fonts-dejavu-core).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// One size of the font rasterised: a square alpha bitmap holding the Latin-1 characters.
struct FontAtlas {
  int pixelSize = 0;  ///< em size, pixels
  int side = 0;       ///< bitmap width and height, pixels
  std::vector<std::uint8_t> alpha;
};

/// A glyph's rectangle, pixels, y up, where it sits in its atlas (s, t from the top left),
/// and the byte of the laid-out text it shows.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;
  std::size_t source = 0;
};

struct TextLayout {
  const FontAtlas* atlas = nullptr;
  std::vector<GlyphQuad> glyphs;
  int lines = 0;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads a TrueType file; nullptr with `error` naming the file when it cannot be used.
  [[nodiscard]] static std::unique_ptr<Font> load(const std::filesystem::path& path, std::string& error);

  /// Lays out UTF-8 text at `pixelSize` (em, pixels) in a box `boxWidth` pixels wide: words
  /// that would cross its right edge go to the next line, '\n' breaks a line, each line is
  /// aligned in the box and the lines are centred vertically on y = 0. x = 0 is the box's
  /// left edge. Characters the font's Latin-1 set lacks show as '?'.
  TextLayout layout(std::string_view text, float pixelSize, float boxWidth, TextAlign align);

  /// Advance width of a line of text at `pixelSize`, pixels.
  float lineWidth(std::string_view text, float pixelSize);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace snow
