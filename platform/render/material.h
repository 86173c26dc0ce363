#pragma once
// Materials and textures of the render model. A material is a shader kind and named properties;
// the front end reads them from the render list and never sees the components that set them.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/asset.h"

namespace snow {

/// A 2-D texture held on the CPU: RGBA, 0..1 floats a channel, rows from the bottom. Code may
/// write any part of it; each reader (the window's copy, a screenshot, a painter reading back)
/// keeps the version it last saw and fetches only the rectangles written since, whatever the
/// other readers took.
class Texture : public Asset {
 public:
  /// A pixel rectangle, from the bottom left.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };

  explicit Texture(std::string name, int width = 1, int height = 1, Color fill = {1, 1, 1, 1});

  int width() const { return width_; }
  int height() const { return height_; }
  /// Mip levels a full chain down to 1x1 would have.
  int mipLevels() const;
  /// Whether it has a mip chain at all (a small baked texture has none).
  bool hasMipmaps() const { return mipmaps_; }
  void setMipmaps(bool on);
  /// The levels it holds: 1 without mipmaps, else the full chain.
  int mipCount() const { return mipmaps_ ? mipLevels() : 1; }
  /// Texels a side of level `level`.
  static int levelSide(int side, int level) { return std::max(1, side >> std::max(0, level)); }
  /// Level `level`'s texels, rows from the bottom (level 0 is pixels()). A level never set is
  /// made from the one above, each texel the average of the 2x2 above it, as the window would.
  std::vector<Color> levelPixels(int level) const;
  /// Sets level `level` (1 .. mipCount() - 1) as it is: the window uploads it instead of making it.
  void setLevelPixels(int level, std::vector<Color> pixels);
  /// Some level below the first was set.
  bool hasSetLevels() const { return !levels_.empty(); }
  /// Floating-point contents (a height map) rather than colours; the front end keeps it exact.
  bool isFloat() const { return isFloat_; }
  void setFloat(bool f) { isFloat_ = f; }

  Color getPixel(int x, int y) const;
  /// Ignores points outside the texture.
  void setPixel(int x, int y, Color c);
  /// Writes `pixels` (width x height, rows from the bottom) at (x, y); the part outside the
  /// texture is dropped.
  void setPixels(int x, int y, int width, int height, const std::vector<Color>& pixels);
  /// One colour everywhere.
  void fill(Color c);
  /// Changes the size; the contents become `fill`.
  void resize(int width, int height, Color fill = {0, 0, 0, 0});
  const std::vector<Color>& pixels() const { return pixels_; }

  /// Bumped on every change: a reader compares it with the version it last saw.
  std::uint64_t version() const { return version_; }
  /// What a reader that last saw version `seen` must fetch again.
  struct Changes {
    /// All of it (new to that reader, resized, or written in too many places since).
    bool whole = false;
    /// Otherwise the rectangles written since, merged.
    std::vector<Rect> rects;
  };
  Changes changesSince(std::uint64_t seen) const;

  static void describe(ClassBuilder<Texture>& b);

 private:
  void markDirty(Rect r);
  int width_, height_;
  /// The colour the texture was made with (content's "color").
  Color fill_;
  bool isFloat_ = false;
  bool mipmaps_ = true;
  std::vector<Color> pixels_;
  /// Levels set below the first, by level (an empty entry: never set).
  std::vector<std::vector<Color>> levels_;
  /// Rectangles written, each with the version of its latest write; touching ones merged.
  struct Written {
    Rect rect;
    std::uint64_t version;
  };
  std::vector<Written> written_;
  /// Readers that saw a version before this one fetch it all (a resize, a whole write, or
  /// rectangles forgotten to keep the list short).
  std::uint64_t wholeSince_ = 1;
  std::uint64_t version_ = 1;
};

/// A floating-point texture code draws into (snow height maps); held on the CPU.
class RenderTexture : public Texture {
 public:
  RenderTexture(std::string name, int width, int height) : Texture(std::move(name), width, height, {0, 0, 0, 0}) {
    setFloat(true);
  }
};

/// Shader kinds the platform's own materials use (ShaderRegistry holds every kind). A kind the
/// window does not know draws as "Lit".
namespace shader_kind {
inline constexpr std::string_view kLit = "Lit";
inline constexpr std::string_view kUnlit = "Unlit";
inline constexpr std::string_view kSky = "Sky";
inline constexpr std::string_view kParticle = "Particle";
}  // namespace shader_kind

/// Property names the game and the front end share.
namespace material_property {
inline constexpr std::string_view kColor = "_Color";
inline constexpr std::string_view kBaseMap = "_BaseMap";
inline constexpr std::string_view kEmissionColor = "_EmissionColor";
inline constexpr std::string_view kEmissionMap = "_EmissionMap";
/// 0..1: how far the surface has turned to snow.
inline constexpr std::string_view kSnow = "_Snow";
inline constexpr std::string_view kTint = "_Tint";
inline constexpr std::string_view kHeightMap = "_HeightMap";
inline constexpr std::string_view kOcclusionMap = "_OcclusionMap";
}  // namespace material_property

/// A shader kind and named properties: colours, floats, vectors (as colours) and textures.
/// Reading a property that was never set gives the default (white, 0, no texture).
class Material : public Asset {
 public:
  explicit Material(std::string name, std::string shader = std::string(shader_kind::kLit))
      : Asset(std::move(name)), shader_(std::move(shader)) {}

  const std::string& shader() const { return shader_; }
  void setShader(std::string s);

  void setFloat(std::string_view property, float v);
  float getFloat(std::string_view property) const;
  void setColor(std::string_view property, Color c);
  Color getColor(std::string_view property) const;
  void setTexture(std::string_view property, Texture* texture);
  /// The texture set under that name, or nullptr (none set, or destroyed).
  Texture* getTexture(std::string_view property) const;
  bool hasProperty(std::string_view property) const;

  /// The main colour, "_Color".
  Color color() const { return getColor(material_property::kColor); }
  void setColor(Color c) { setColor(material_property::kColor, c); }

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, Ref<Texture>, std::less<>>& textures() const { return textures_; }

  /// A copy with its own properties (a per-object instance), named `name`.
  std::unique_ptr<Material> clone(std::string name) const;
  /// Bumped on every change.
  std::uint64_t version() const { return version_; }

  static void describe(ClassBuilder<Material>& b);

 private:
  std::string shader_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
  std::uint64_t version_ = 1;
};

}  // namespace snow
