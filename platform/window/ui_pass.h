#pragma once
// The user-interface part of a frame: root canvases in sorting order, each drawn in hierarchy
// order so later siblings cover earlier ones.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/gl_objects.h"

namespace snow {

class Font;
class Log;
class Scene;
class SceneObject;
struct FontAtlas;

class UiPass {
 public:
  UiPass();
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  /// Needs a current context; false with `error` when the shader does not build. The font
  /// is read on first use; when it cannot be, `log` hears of it once and labels stay blank.
  [[nodiscard]] bool init(std::filesystem::path fontPath, Log& log, std::string& error);
  /// Draws over the bound buffer, which is `width` x `height` pixels.
  void draw(const Scene& scene, int width, int height);

 private:
  void visit(const SceneObject& object);
  void emit(const GlTexture* texture, std::vector<UiVertex>& triangles);
  void flush();
  Font* font();

  std::filesystem::path fontPath_;
  Log* log_ = nullptr;
  std::unique_ptr<Font> font_;
  bool fontFailed_ = false;
  GlProgram program_;
  GlUiStream stream_;
  GlTexture white_;
  std::map<const FontAtlas*, std::unique_ptr<GlTexture>> atlases_;
  const GlTexture* batchTexture_ = nullptr;
  std::vector<UiVertex> batch_;
};

}  // namespace snow
