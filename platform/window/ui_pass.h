#pragma once
// The user-interface part of a frame, drawn from a render list's items in order: opaque flat
// items unblended, translucent ones blended, raw images from their textures, labels from the
// font's alpha atlases.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/gl_objects.h"

namespace snow {

class Font;
class Log;
struct FontAtlas;
struct RenderStats;
struct Mat4;
struct UiItem;
class Texture;
struct LifeToken;

class UiPass {
 public:
  UiPass();
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  /// Needs a current context; false with `error` when a shader does not build. The font
  /// is read on first use; when it cannot be, `log` hears of it once and labels stay blank.
  [[nodiscard]] bool init(std::filesystem::path fontPath, Log& log, std::string& error);
  /// Draws over the bound buffer, which is `width` x `height` pixels.
  void draw(const std::vector<UiItem>& items, int width, int height, RenderStats& stats);
  /// Draws a world canvas's items into the bound buffer, tested against its depth; `toClip`
  /// takes the canvas's units to clip space.
  void drawInWorld(const std::vector<UiItem>& items, const Mat4& toClip, RenderStats& stats);
  /// The font labels use, or nullptr when it cannot be read (the stats overlay sets text too).
  Font* font();

 private:
  enum class Mode { None, Opaque, Blended, Text, Image };
  void drawItems(const std::vector<UiItem>& items, const Mat4& toClip, RenderStats& stats);
  void emit(Mode mode, const GlTexture* texture, std::vector<UiVertex>& triangles,
            const GlColorTexture* image = nullptr);
  /// The raw images' program, built on first use and set up for this drawing; false when it
  /// does not build (they draw flat then).
  bool imageProgram();
  /// The GL copy of a raw image's texture, brought up to date (only what was written since).
  const GlColorTexture* image(const Texture& t);
  void flush();

  std::filesystem::path fontPath_;
  Log* log_ = nullptr;
  std::unique_ptr<Font> font_;
  bool fontFailed_ = false;
  GlProgram flat_, text_, image_;
  bool imageTried_ = false, imageBuilt_ = false, imageSetUp_ = false;
  const Mat4* imageClip_ = nullptr;
  GlUiStream stream_;
  std::map<const FontAtlas*, std::unique_ptr<GlTexture>> atlases_;
  Mode mode_ = Mode::None;
  const GlTexture* batchTexture_ = nullptr;
  const GlColorTexture* batchImage_ = nullptr;
  struct Shown {
    std::shared_ptr<LifeToken> life;
    std::uint64_t version = 0;
    std::unique_ptr<GlColorTexture> gl;
  };
  /// Raw images' textures; those freed are dropped after each screen's drawing.
  std::map<const Texture*, Shown> images_;
  std::vector<UiVertex> batch_;
  RenderStats* stats_ = nullptr;
};

}  // namespace snow
