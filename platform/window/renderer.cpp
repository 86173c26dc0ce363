#include "platform/window/renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "platform/engine.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/window/gl_objects.h"
#include "platform/window/scene_pass.h"
#include "platform/window/screenshot_file.h"
#include "platform/window/ui_pass.h"

namespace snow {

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
  for (const std::string& l : lines) w = std::max(w, static_cast<float>(l.size()) * kFont * 0.62f);
  w += 2 * kPad;
  float h = static_cast<float>(lines.size()) * kLine + 2 * kPad;
  float x0 = anchor == 0 ? 8 : (screen.x - w) / 2, y1 = anchor == 0 ? screen.y - 8 : (screen.y + h) / 2;
  float y0 = y1 - h, x1 = x0 + w;
  UiItem box;
  Color c{0.05f, 0.07f, 0.10f, 0.78f};
  box.triangles = {{{x0, y0}, c}, {{x1, y0}, c}, {{x1, y1}, c}, {{x0, y0}, c}, {{x1, y1}, c}, {{x0, y1}, c}};
  list.ui.push_back(std::move(box));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    UiItem t;
    t.kind = UiItem::Kind::Text;
    t.text = lines[i];
    t.origin = {x0 + kPad, y1 - kPad - (static_cast<float>(i) + 0.5f) * kLine};
    t.fontSize = kFont;
    t.width = w - 2 * kPad;
    t.alignment = 0;
    t.color = {0.95f, 0.97f, 1.0f, 1};
    list.ui.push_back(std::move(t));
  }
}

}  // namespace

struct Renderer::Impl {
  Engine* engine = nullptr;
  RenderOptions options;
  RenderListBuilder builder;
  RenderList list;
  RenderStats stats;
  ScenePass scene;
  UiPass ui;
  GlFrameTarget offscreen;
  int lastWidth = 0, lastHeight = 0;
  bool lastOffscreen = false;

  void drawFrame(int width, int height) {
    stats = {};
    lastWidth = width;
    lastHeight = height;
    const Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    if (engine->hasScene() && width > 0 && height > 0)
      builder.build(engine->scene(), screen, list, {options.debugColliders});
    else list = RenderList{};
    glViewport(0, 0, width, height);
    Color clear = list.sky.horizon;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (width <= 0 || height <= 0) return;
    stats.uiSkippedCovered = list.uiSkippedCovered;
    stats.sceneSkipped = list.sceneCovered;
    if (!list.sceneCovered && engine->hasScene()) {
      const RenderPipelineAsset* pipeline = engine->render().pipeline.get();
      scene.draw(list, width, height, pipeline ? pipeline->shadowDistance : 50.0f, stats);
    }
    addTextBox(list, options.helpLines, screen, 1);
    addTextBox(list, options.overlayLines, screen, 0);
    ui.draw(list.ui, width, height, stats);
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The GL finishes what it was asked before the objects it draws with go.
Renderer::~Renderer() { glFinish(); }

std::unique_ptr<Renderer> Renderer::create(Engine& engine, const RenderOptions& options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->engine = &engine;
  impl->options = options;
  if (!impl->scene.init(error) || !impl->ui.init(options.fontPath, engine.log(), error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

RenderOptions& Renderer::options() { return impl_->options; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
const RenderList& Renderer::lastList() const { return impl_->list; }

void Renderer::draw(int width, int height) {
  GlFrameTarget::unbind();
  impl_->lastOffscreen = false;
  impl_->drawFrame(width, height);
}

bool Renderer::drawOffscreen(int width, int height) {
  if (width <= 0 || height <= 0 || !impl_->offscreen.bind(width, height)) {
    GlFrameTarget::unbind();
    return false;
  }
  impl_->lastOffscreen = true;
  impl_->drawFrame(width, height);
  return true;
}

void Renderer::finish() { glFinish(); }

RgbImage Renderer::capture() const {
  RgbImage img;
  if (impl_->lastOffscreen) {
    if (!impl_->offscreen.bind(impl_->lastWidth, impl_->lastHeight)) return img;
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    GlFrameTarget::unbind();
    glReadBuffer(GL_BACK);
  }
  img.width = impl_->lastWidth;
  img.height = impl_->lastHeight;
  auto w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
  std::vector<std::uint8_t> upsideDown(w * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGB, GL_UNSIGNED_BYTE, upsideDown.data());
  // GL counts rows from the bottom; pictures from the top.
  img.pixels.resize(upsideDown.size());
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
  auto append = [](void* out, void* data, int size) {
    auto* bytes = static_cast<unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(out)->insert(static_cast<std::vector<unsigned char>*>(out)->end(), bytes,
                                                          bytes + size);
  };
  std::string error;
  if (!stbi_write_png_to_func(append, &png, img.width, img.height, 3, img.pixels.data(), img.width * 3) ||
      !writeFileReplacing(path, png, error)) {
    impl_->engine->log().error("screenshot: " + (error.empty() ? "cannot encode " + path.string() : error));
    return false;
  }
  return true;
}

}  // namespace snow
