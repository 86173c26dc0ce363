#include "platform/window/renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/window/gl_objects.h"
#include "platform/window/scene_pass.h"
#include "platform/window/ui_pass.h"

namespace snow {

Color RgbImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
}

struct Renderer::Impl {
  Engine* engine = nullptr;
  RenderOptions options;
  ScenePass scene;
  UiPass ui;
  GlFrameTarget offscreen;
  int lastWidth = 0, lastHeight = 0;
  bool lastOffscreen = false;

  void drawFrame(int width, int height) {
    glViewport(0, 0, width, height);
    Color clear = scene.look().horizon;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lastWidth = width;
    lastHeight = height;
    if (!engine->hasScene() || width <= 0 || height <= 0) return;
    const Scene& s = engine->scene();
    scene.draw(s, width, height, options.debugColliders);
    ui.draw(s, width, height);
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(Engine& engine, const RenderOptions& options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->engine = &engine;
  impl->options = options;
  if (!impl->scene.init(error) || !impl->ui.init(options.fontPath, engine.log(), error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

RenderOptions& Renderer::options() { return impl_->options; }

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
  if (!stbi_write_png(path.c_str(), img.width, img.height, 3, img.pixels.data(), img.width * 3)) {
    impl_->engine->log().error("screenshot: cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace snow
