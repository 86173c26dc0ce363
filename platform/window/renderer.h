#pragma once
// Draws an engine's active scene with OpenGL from a snapshot of its render world: the 3-D
// world seen through the main camera, then every canvas on top, then the front end's own
// overlays. Needs the GL context of a Window to be current.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/render_list.h"
#include "platform/window/font.h"

namespace snow {

class Engine;
class PassTimes;
class RenderScaleControl;

struct RenderOptions {
  /// Draws static box colliders that have no renderer as grey boxes.
  bool debugColliders = false;
  /// Lines shown in a box at the top left over everything (the stats overlay); empty for none.
  std::vector<std::string> overlayLines;
  /// Lines shown in a box in the middle of the screen (the key help); empty for none.
  std::vector<std::string> helpLines;
  /// Lowers the 3-D world's resolution only while frames run over their budget (see frameTook);
  /// without it the world is drawn at the pipeline's render scale.
  bool adaptiveResolution = true;
  /// Every this many frames (the first among them), one is drawn pass by pass for each pass's
  /// time (see PassTimer::passByPass), which is also what the render scale control learns the
  /// world's cost from; 0: never.
  int passByPassEvery = 120;
  /// Copies of one mesh with one material go in one draw.
  bool instancing = true;
  /// The TrueType font of every label; read on first use.
  std::filesystem::path fontPath = kDefaultFontPath;
};

/// A picture read back from a GL buffer: RGB, 3 bytes a pixel, rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  /// The colour at (x, y) counted from the top left, each channel 0..1.
  Color at(int x, int y) const;
};

/// The smallest share of the screen's width and height the 3-D world is drawn at.
inline constexpr float kMinRenderScale = 0.25f;
/// The share of the screen's size the 3-D world is drawn at for a pipeline's render scale:
/// clamped to kMinRenderScale..1 (the world is never drawn larger than the screen), 1 when it
/// is not a number.
float renderScale(float asked);

class Renderer {
 public:
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds shaders and meshes in the current context; nullptr with `error` when it cannot.
  [[nodiscard]] static std::unique_ptr<Renderer> create(Engine& engine, const RenderOptions& options,
                                                        std::string& error);

  /// Draws the engine's scene into the window's buffer, `width` x `height` pixels.
  void draw(int width, int height);
  /// Draws into an offscreen buffer of that size instead (screenshots and tests, where a
  /// hidden window's own buffer may hold nothing); false when the buffer cannot be made.
  [[nodiscard]] bool drawOffscreen(int width, int height);
  /// Waits until the GL has carried out everything asked of it (frame timing: software GL
  /// draws behind the calls).
  void finish();
  /// How long the last whole frame took on screen, ms: with adaptive resolution the world is
  /// drawn at full size while frames fit their budget and smaller only while they run over it,
  /// down to the pipeline's render scale or half, whichever is lower (without it, always at
  /// the pipeline's scale).
  void frameTook(double milliseconds);
  /// Each pass's times over the frames the GL has finished.
  const PassTimes& passTimes() const;
  /// The last frame drawn was drawn pass by pass (slower than the others: a measurement).
  bool lastFramePassByPass() const;
  /// What decides the world's size from frame to frame (frameTook feeds it).
  RenderScaleControl& scaleControl();
  /// The picture last drawn, read back from the buffer it went to.
  RgbImage capture() const;
  /// Writes the picture last drawn as an RGB PNG; false (and a log line) when it cannot.
  [[nodiscard]] bool saveScreenshot(const std::filesystem::path& path) const;

  /// The options in use; all but the font may change between frames (it is read once).
  RenderOptions& options();
  /// What the last frame drew.
  const RenderStats& stats() const;
  /// The render list the last frame drew.
  const RenderList& lastList() const;

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace snow
