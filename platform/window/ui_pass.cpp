#include "platform/window/ui_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/ref.h"
#include "platform/render/material.h"
#include "platform/render/render_list.h"
#include "platform/window/font.h"

namespace snow {

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 toClip;
out vec2 texCoord;
out vec4 vertexColor;
void main() {
  texCoord = uv;
  vertexColor = color;
  gl_Position = toClip * vec4(position, 0.0, 1.0);
}
)";

// Flat quads read no texture: most of the screen's user interface is flat colour.
const char* kFlatFragment = R"(#version 330 core
in vec2 texCoord;
in vec4 vertexColor;
out vec4 outColor;
void main() { outColor = vertexColor; }
)";

const char* kTextFragment = R"(#version 330 core
in vec2 texCoord;
in vec4 vertexColor;
out vec4 outColor;
uniform sampler2D mask;
void main() {
  outColor = vec4(vertexColor.rgb, vertexColor.a * texture(mask, texCoord).r);
}
)";

// A raw image: the texture's colours times the vertex colour.
const char* kImageFragment = R"(#version 330 core
in vec2 texCoord;
in vec4 vertexColor;
out vec4 outColor;
uniform sampler2D image;
void main() { outColor = vertexColor * texture(image, texCoord); }
)";

// Under half a step of an 8-bit channel: nothing it blends over shows it.
constexpr float kInvisible = 0.5f / 255;

bool invisible(const UiItem& item) {
  // A label's stretches of colour take their alpha times the label's.
  if (item.kind == UiItem::Kind::Text) return item.color.a < kInvisible;
  return !item.opaque && std::all_of(item.triangles.begin(), item.triangles.end(),
                                     [](const UiPoint& p) { return p.color.a < kInvisible; });
}

}  // namespace

UiPass::UiPass() = default;
UiPass::~UiPass() = default;

bool UiPass::init(std::filesystem::path fontPath, Log& log, std::string& error) {
  fontPath_ = std::move(fontPath);
  log_ = &log;
  if (!flat_.build(kUiVertex, kFlatFragment, error) || !text_.build(kUiVertex, kTextFragment, error)) {
    error = "user-interface shader: " + error;
    return false;
  }
  return true;
}

Font* UiPass::font() {
  // A failed load is remembered too, so the file is not tried again for each label.
  if (font_ || fontFailed_) return font_.get();
  std::string error;
  font_ = Font::load(fontPath_, error);
  if (!font_) {
    fontFailed_ = true;
    log_->error("window: " + error + " (install fonts-dejavu-core); labels are not drawn");
  }
  return font_.get();
}

void UiPass::flush() {
  if (batch_.empty()) return;
  if (mode_ == Mode::Opaque) {
    glDisable(GL_BLEND);
    flat_.use();
  } else {
    glEnable(GL_BLEND);
    if (mode_ == Mode::Text) {
      text_.use();
      batchTexture_->bind();
    } else if (mode_ == Mode::Image) {
      image_.use();
      batchImage_->bind(0);
    } else {
      flat_.use();
    }
  }
  stream_.draw(batch_);
  ++stats_->drawCalls;
  batch_.clear();
}

void UiPass::emit(Mode mode, const GlTexture* texture, std::vector<UiVertex>& triangles, const GlColorTexture* image) {
  if (mode != mode_ || texture != batchTexture_ || image != batchImage_) {
    flush();
    mode_ = mode;
    batchTexture_ = texture;
    batchImage_ = image;
  }
  batch_.insert(batch_.end(), triangles.begin(), triangles.end());
  triangles.clear();
}

bool UiPass::imageProgram() {
  // Built when a raw image first shows a texture: most screens never do.
  if (!imageTried_) {
    imageTried_ = true;
    std::string error;
    imageBuilt_ = image_.build(kUiVertex, kImageFragment, error);
    if (!imageBuilt_) log_->error("window: user-interface image shader: " + error + "; raw images show their colour");
  }
  if (imageBuilt_ && !imageSetUp_) {
    flush();
    image_.use();
    image_.setMat4("toClip", imageClip_->m);
    image_.setInt("image", 0);
    imageSetUp_ = true;
    mode_ = Mode::None;
  }
  return imageBuilt_;
}

const GlColorTexture* UiPass::image(const Texture& t) {
  Shown& slot = images_[&t];
  // Another texture made where a freed one was is not the same texture.
  if (!slot.gl || slot.life != t.lifeToken()) {
    slot.gl = std::make_unique<GlColorTexture>();
    slot.life = t.lifeToken();
    slot.version = 0;
  }
  if (slot.version != t.version()) {
    slot.gl->update(t);
    slot.version = t.version();
  }
  return slot.gl.get();
}

void UiPass::draw(const std::vector<UiItem>& items, int width, int height, RenderStats& stats) {
  if (items.empty() || width <= 0 || height <= 0) return;
  // Pixels from the bottom left to clip space.
  Mat4 toClip;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float m[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  std::copy(m, m + 16, toClip.m);
  glDisable(GL_DEPTH_TEST);
  drawItems(items, toClip, stats);
  std::erase_if(images_, [](const auto& e) { return !e.second.life || !e.second.life->alive; });
}

void UiPass::drawInWorld(const std::vector<UiItem>& items, const Mat4& toClip, RenderStats& stats) {
  if (items.empty()) return;
  // Behind what is in front of it, and over the world where nothing is; later items over
  // earlier ones on the same plane.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  drawItems(items, toClip, stats);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_DEPTH_TEST);
}

void UiPass::drawItems(const std::vector<UiItem>& items, const Mat4& toClip, RenderStats& stats) {
  stats_ = &stats;
  glDisable(GL_CULL_FACE);
  // Keep the buffer's alpha at one: a screenshot must look like the screen.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  flat_.use();
  flat_.setMat4("toClip", toClip.m);
  text_.use();
  text_.setMat4("toClip", toClip.m);
  text_.setInt("mask", 0);
  imageClip_ = &toClip;
  imageSetUp_ = false;
  mode_ = Mode::None;
  batchTexture_ = nullptr;
  batchImage_ = nullptr;
  std::vector<UiVertex> tris;
  for (const UiItem& item : items) {
    // Wholly transparent (a touch area, a faded panel): blending it changes no pixel.
    if (invisible(item)) continue;
    ++stats.uiItems;
    if (item.kind == UiItem::Kind::Triangles && item.texture && imageProgram()) {
      for (const UiPoint& p : item.triangles) tris.push_back({p.position, p.uv, p.color});
      emit(Mode::Image, nullptr, tris, image(*item.texture));
      continue;
    }
    if (item.kind == UiItem::Kind::Triangles) {
      for (const UiPoint& p : item.triangles) tris.push_back({p.position, {0.5f, 0.5f}, p.color});
      emit(item.opaque ? Mode::Opaque : Mode::Blended, nullptr, tris);
      continue;
    }
    Font* f = font();
    if (!f) continue;
    // Rasterise at the size the label shows on screen, then undo the scale the placement
    // applies again, so glyphs stay sharp on a scaled canvas.
    const float sx = item.scale.x, sy = item.scale.y;
    TextLayout layout =
        f->layout(item.text, item.fontSize * sy, item.width * sx, static_cast<TextAlign>(item.alignment));
    if (!layout.atlas || layout.glyphs.empty()) continue;
    auto& texture = atlases_[layout.atlas];
    if (!texture) {
      texture = std::make_unique<GlTexture>();
      texture->uploadAlpha(layout.atlas->side, layout.atlas->side, layout.atlas->alpha.data());
    }
    auto at = [&](float x, float y) { return item.origin + item.axisX * (x / sx) + item.axisY * (y / sy); };
    // The font has one weight: bold is the glyph again a little to the right, which keeps the
    // layout as it is.
    const float boldShift = std::max(1.0f, item.fontSize * sy * 0.06f);
    std::size_t span = 0;
    for (const GlyphQuad& g : layout.glyphs) {
      Color c = item.color;
      bool bold = false;
      while (span < item.spans.size() && item.spans[span].end <= g.source) ++span;
      if (span < item.spans.size() && item.spans[span].begin <= g.source) {
        const TextSpan& t = item.spans[span];
        if (t.color) c = {t.color->r, t.color->g, t.color->b, t.color->a * item.color.a};
        bold = t.bold;
      }
      for (float dx : {0.0f, boldShift}) {
        UiVertex va{at(g.x0 + dx, g.y0), {g.s0, g.t1}, c}, vb{at(g.x1 + dx, g.y0), {g.s1, g.t1}, c};
        UiVertex vd{at(g.x1 + dx, g.y1), {g.s1, g.t0}, c}, ve{at(g.x0 + dx, g.y1), {g.s0, g.t0}, c};
        tris.insert(tris.end(), {va, vb, vd, va, vd, ve});
        if (!bold) break;
      }
    }
    emit(Mode::Text, texture.get(), tris);
  }
  flush();
  glDisable(GL_BLEND);
}

}  // namespace snow
