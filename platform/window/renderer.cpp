#include "platform/window/renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/window/anti_aliasing.h"
#include "platform/window/depth_of_field.h"
#include "platform/window/gl_objects.h"
#include "platform/window/pass_timer.h"
#include "platform/window/render_scale_control.h"
#include "platform/window/scene_pass.h"
#include "platform/window/screenshot_file.h"
#include "platform/window/ui_pass.h"

namespace snow {

// Outside the picture the result is fully transparent black, so alpha tells it from a real black
// pixel. Three bytes per pixel: in a picture 4 wide, x = 1, y = 2 starts at byte (2 * 4 + 1) * 3 =
// 27.
Color RgbImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
}

namespace {

// A dark box with lines of text in it, `anchor` 0 at the top left, 1 in the middle.
void addTextBox(RenderList& list, const std::vector<std::string>& lines, Vec2 screen, int anchor) {
  if (lines.empty()) return;
  constexpr float kLine = 22, kPad = 10, kFont = 16;
  float w = 0;
  // The width is estimated from the byte count, without asking the font: 20 bytes at 9.92 pixels
  // make 198.4, or 218.4 with padding.
  for (const std::string& l : lines) w = std::max(w, static_cast<float>(l.size()) * kFont * 0.62f);
  w += 2 * kPad;
  float h = static_cast<float>(lines.size()) * kLine + 2 * kPad;
  float x0 = anchor == 0 ? 8 : (screen.x - w) / 2, y1 = anchor == 0 ? screen.y - 8 : (screen.y + h) / 2;
  float y0 = y1 - h, x1 = x0 + w;
  UiItem box;
  Color c{0.05f, 0.07f, 0.10f, 0.78f};
  box.triangles = {{{x0, y0}, c}, {{x1, y0}, c}, {{x1, y1}, c}, {{x0, y0}, c}, {{x1, y1}, c}, {{x0, y1}, c}};
  // The box goes into the list ahead of its lines, so the text comes after its background.
  list.ui.push_back(std::move(box));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    UiItem t;
    t.kind = UiItem::Kind::Text;
    t.text = lines[i];
    // y runs upwards and the origin is the middle of a line: the first sits 11 pixels below the
    // padding, the next 22 lower.
    t.origin = {x0 + kPad, y1 - kPad - (static_cast<float>(i) + 0.5f) * kLine};
    t.fontSize = kFont;
    t.width = w - 2 * kPad;
    t.alignment = 0;
    t.color = {0.95f, 0.97f, 1.0f, 1};
    list.ui.push_back(std::move(t));
  }
}

// One triangle with corners (-1, -1), (3, -1) and (-1, 3) covers the screen without a vertex
// buffer. Its uv runs to 2, but the part on screen spans exactly 0 to 1.
const char* kUpscaleVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kUpscaleFragment = R"(#version 330 core
in vec2 uv;
out vec4 outColor;
uniform sampler2D world;
void main() { outColor = vec4(texture(world, uv).rgb, 1.0); }
)";

}  // namespace

// NaN and infinity fall back to full size, as clamp would let a NaN through.
float renderScale(float asked) {
  if (!std::isfinite(asked)) return 1;
  return std::clamp(asked, kMinRenderScale, 1.0f);
}

struct Renderer::Impl {
  Engine* engine = nullptr;
  RenderOptions options;
  RenderListBuilder builder;
  RenderList list;
  RenderStats stats;
  ScenePass scene;
  UiPass ui;
  GlFrameTarget offscreen;
  // The 3-D world when the pipeline's render scale draws it smaller than the screen.
  GlFrameTarget scaled{true};
  // The 3-D world with its depth, for the depth of field to blur as it copies it to the screen.
  GlFrameTarget focused{true, true};
  // The 3-D world with several samples a pixel, when the camera smooths its edges.
  MultisampleTarget multisampled;
  GlProgram upscale;
  DepthOfFieldPass depthOfField;
  unsigned emptyVao = 0;
  RenderScaleControl control;
  PassTimer timer;
  int lastWidth = 0, lastHeight = 0;
  // Frames drawn; whether the last was drawn pass by pass, and at what scale the last such was.
  std::uint64_t frames = 0;
  bool passByPass = false;
  float passByPassScale = 1;
  std::size_t passByPassSeen = 0;
  bool lastOffscreen = false;

  // The share of the screen the world is drawn at this frame; 1 when it is too small to matter.
  float worldScale(int width, int height) const {
    const RenderPipelineAsset* pipeline = engine->render().pipeline.get();
    float scale = renderScale(pipeline ? pipeline->renderScale : 1.0f);
    // The pipeline's scale is the lowest the control may go to.
    if (options.adaptiveResolution) scale = renderScale(control.scale());
    bool same = std::lround(static_cast<float>(width) * scale) >= width &&
                std::lround(static_cast<float>(height) * scale) >= height;
    return same ? 1.0f : scale;
  }

  // The 3-D world and the user interfaces placed in it, into the bound buffer.
  void world(int w, int h, float shadowDistance) {
    scene.draw(list, w, h, shadowDistance, stats, options.instancing);
    if (list.worldUi.empty()) return;
    timer.begin("world ui");
    const Mat4 viewProj = ScenePass::viewProjection(list.camera, w, h);
    glEnable(GL_BLEND);
    for (const RenderList::WorldUi& canvas : list.worldUi)
      ui.drawInWorld(canvas.items, viewProj * canvas.placement, stats);
    glDisable(GL_BLEND);
  }

  // The 3-D world into the bound buffer, at the pipeline's render scale: fewer pixels shaded,
  // then stretched over the screen; the user interface stays sharp on top. With the camera's
  // anti-aliasing it is drawn multisampled first.
  void drawWorld(int width, int height) {
    const RenderPipelineAsset* pipeline = engine->render().pipeline.get();
    const float shadowDistance = pipeline ? pipeline->shadowDistance : 50.0f;
    const float scale = worldScale(width, height);
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    GLint screenBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenBuffer);
    const auto screen = static_cast<GLuint>(screenBuffer);
    stats.renderScale = scale;
    timer.begin("world");
    if (list.camera.antiAliasing && multisampled.bind(w, h)) {
      glViewport(0, 0, w, h);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      world(w, h, shadowDistance);
      stats.antiAliasingSamples = multisampled.samples();
      timer.begin("anti-aliasing");
      if (list.post.depthOfField && focused.bind(w, h) && multisampled.resolveInto(boundBuffer(), true)) {
        blur(screen, width, height, w, h);
      } else if (w == width && h == height && !list.post.depthOfField && multisampled.resolveInto(screen, false)) {
        glViewport(0, 0, width, height);
      } else if (scaled.bind(w, h) && multisampled.resolveInto(boundBuffer(), false)) {
        stretch(screen, width, height);
      } else {
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, width, height);
      }
      return;
    }
    // Only depth is cleared for the world: its sky covers every pixel nothing nearer did.
    if (list.post.depthOfField && focused.bind(w, h)) {
      glViewport(0, 0, w, h);
      glClear(GL_DEPTH_BUFFER_BIT);
      world(w, h, shadowDistance);
      blur(screen, width, height, w, h);
      return;
    }
    if ((w == width && h == height) || !scaled.bind(w, h)) {
      glBindFramebuffer(GL_FRAMEBUFFER, screen);
      glViewport(0, 0, width, height);
      glClear(GL_DEPTH_BUFFER_BIT);
      world(width, height, shadowDistance);
      stats.renderScale = 1;
      return;
    }
    glViewport(0, 0, w, h);
    glClear(GL_DEPTH_BUFFER_BIT);
    world(w, h, shadowDistance);
    stretch(screen, width, height);
  }

  static GLuint boundBuffer() {
    GLint b = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &b);
    return static_cast<GLuint>(b);
  }

  // The world drawn in `scaled` over the whole of `screen`: as a texture, since software GL's
  // blit is several times slower.
  void stretch(GLuint screen, int width, int height) {
    timer.begin("upscale");
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    upscale.use();
    upscale.setInt("world", 0);
    scaled.bindColor(0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
  }

  // The world drawn in `focused` (w x h) blurred by distance onto `screen`.
  void blur(GLuint screen, int width, int height, int w, int h) {
    timer.begin("depth of field");
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao);
    depthOfField.draw(focused, w, h, list.camera, list.post);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    ++stats.drawCalls;
    stats.depthOfField = true;
  }

  void drawFrame(int width, int height) {
    stats = {};
    const auto every = static_cast<std::uint64_t>(std::max(0, options.passByPassEvery));
    passByPass = every > 0 && frames++ % every == 0;
    timer.passByPass(passByPass);
    lastWidth = width;
    lastHeight = height;
    const Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    timer.begin("list");
    const RenderPipelineAsset* pipeline = engine->render().pipeline.get();
    control.setFloor(std::min(renderScale(pipeline ? pipeline->renderScale : 1.0f), RenderScaleControl::kLowestFloor));
    if (engine->hasScene() && width > 0 && height > 0)
      builder.build(engine->scene(), screen, list, {options.debugColliders, engine->render().lodBias});
    else list = RenderList{};
    glViewport(0, 0, width, height);
    Color clear = list.sky.horizon;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1);
    // The world (its sky, its upscale or its depth of field) or a user interface that hides it
    // covers every pixel: only a screen with neither is cleared.
    if (!engine->hasScene() || (list.sceneCovered && list.ui.empty())) {
      timer.begin("clear");
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (width <= 0 || height <= 0) return;
    stats.uiSkippedCovered = list.uiSkippedCovered;
    stats.culled = list.culled;
    stats.sceneSkipped = list.sceneCovered;
    scene.setTextureLimit(engine->render().textureLimit);
    if (!list.sceneCovered && engine->hasScene()) drawWorld(width, height);
    addTextBox(list, options.helpLines, screen, 1);
    addTextBox(list, options.overlayLines, screen, 0);
    timer.begin("ui");
    ui.draw(list.ui, width, height, stats);
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The GL finishes what it was asked before the objects it draws with go.
Renderer::~Renderer() {
  glFinish();
  // This one is a bare GL name without an owning wrapper, so it is deleted by hand; the wrapped
  // objects go with `impl_` afterwards.
  if (impl_->emptyVao) glDeleteVertexArrays(1, &impl_->emptyVao);
}

std::unique_ptr<Renderer> Renderer::create(Engine& engine, const RenderOptions& options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->engine = &engine;
  impl->options = options;
  if (!impl->scene.init(engine.registry().shaderKinds(), error) ||
      !impl->ui.init(options.fontPath, engine.log(), error))
    return nullptr;
  if (!impl->upscale.build(kUpscaleVertex, kUpscaleFragment, error)) {
    error = "upscale shader: " + error;
    return nullptr;
  }
  if (!impl->depthOfField.init(error)) return nullptr;
  glGenVertexArrays(1, &impl->emptyVao);
  impl->scene.timeWith(&impl->timer);
  impl->depthOfField.timeWith(&impl->timer);
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

RenderOptions& Renderer::options() { return impl_->options; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
const RenderList& Renderer::lastList() const { return impl_->list; }

void Renderer::draw(int width, int height) {
  GlFrameTarget::unbind();
  impl_->lastOffscreen = false;
  impl_->drawFrame(width, height);
  impl_->timer.endFrame();
}

bool Renderer::drawOffscreen(int width, int height) {
  if (width <= 0 || height <= 0 || !impl_->offscreen.bind(width, height)) {
    GlFrameTarget::unbind();
    return false;
  }
  impl_->lastOffscreen = true;
  impl_->drawFrame(width, height);
  impl_->timer.endFrame();
  return true;
}

void Renderer::finish() { glFinish(); }

void Renderer::frameTook(double milliseconds) {
  // A frame whose world was hidden says nothing about what the world costs.
  if (impl_->stats.sceneSkipped || !impl_->engine->hasScene()) return;
  Impl& d = *impl_;
  // What the world's size pays for, from each frame drawn pass by pass as its figures come
  // back: its meshes, its sky and the depth of field's gather, and the stretch over the screen.
  const PassTimes& t = d.timer.times();
  if (t.passByPassFrames() != d.passByPassSeen) {
    d.passByPassSeen = t.passByPassFrames();
    double world = 0;
    for (const char* pass : {"world", "world ui", "sky", "blur"}) world += t.latest(pass, true);
    d.control.worldTook(d.passByPassScale, world, t.latest("upscale", true));
  }
  // Drawn pass by pass, it took longer than it would have: it measured, and says nothing of the frame.
  if (d.passByPass) {
    d.passByPassScale = d.stats.renderScale;
    return;
  }
  // Until the world has been measured (the first frames also build shaders), nothing to judge by.
  if (d.passByPassSeen > 0) d.control.frameTook(milliseconds);
}

const PassTimes& Renderer::passTimes() const { return impl_->timer.times(); }

bool Renderer::lastFramePassByPass() const { return impl_->passByPass; }

RenderScaleControl& Renderer::scaleControl() { return impl_->control; }

RgbImage Renderer::capture() const {
  RgbImage img;
  if (impl_->lastOffscreen) {
    // Binding at the size last drawn keeps the storage and so the picture; another size would
    // discard it.
    if (!impl_->offscreen.bind(impl_->lastWidth, impl_->lastHeight)) return img;
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    GlFrameTarget::unbind();
    // The window's frame is read from the back buffer, so capture before the swap, after which its
    // contents are undefined.
    glReadBuffer(GL_BACK);
  }
  img.width = impl_->lastWidth;
  img.height = impl_->lastHeight;
  auto w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
  std::vector<std::uint8_t> upsideDown(w * h * 3);
  // Rows of three-byte pixels are stored without padding: at a width of 5, GL's default alignment
  // would write 16 bytes for a row of 15 and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGB, GL_UNSIGNED_BYTE, upsideDown.data());
  // GL counts rows from the bottom; pictures from the top.
  img.pixels.resize(upsideDown.size());
  // With three rows, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
  for (std::size_t y = 0; y < h; ++y)
    std::copy_n(upsideDown.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 3), w * 3,
                img.pixels.begin() + static_cast<std::ptrdiff_t>(y * w * 3));
  return img;
}

bool Renderer::saveScreenshot(const std::filesystem::path& path) const {
  RgbImage img = capture();
  if (img.width <= 0 || img.height <= 0) {
    impl_->engine->log().error("screenshot: nothing has been drawn yet, so " + path.string() + " is not written");
    return false;
  }
  std::vector<unsigned char> png;
  // The encoder takes a plain C callback, so the lambda captures nothing and reaches the vector
  // through the context pointer.
  auto append = [](void* out, void* data, int size) {
    auto* bytes = static_cast<unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(out)->insert(static_cast<std::vector<unsigned char>*>(out)->end(), bytes,
                                                          bytes + size);
  };
  std::string error;
  // The file is written only once encoding has succeeded. An empty `error` afterwards is taken to
  // mean the encoder failed.
  if (!stbi_write_png_to_func(append, &png, img.width, img.height, 3, img.pixels.data(), img.width * 3) ||
      !writeFileReplacing(path, png, error)) {
    impl_->engine->log().error("screenshot: " + (error.empty() ? "cannot encode " + path.string() : error));
    return false;
  }
  return true;
}

}  // namespace snow
