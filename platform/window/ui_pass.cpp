#include "platform/window/ui_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/window/font.h"
#include "platform/window/ui_geometry.h"

namespace snow {

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 texCoord;
out vec4 vertexColor;
void main() {
  texCoord = uv;
  vertexColor = color;
  gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 texCoord;
in vec4 vertexColor;
out vec4 outColor;
uniform sampler2D mask;
void main() {
  outColor = vec4(vertexColor.rgb, vertexColor.a * texture(mask, texCoord).r);
}
)";

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// An object's rectangle-local points to screen pixels, the way its transform places them.
struct Placement {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  explicit Placement(const Transform& t) : position(t.position()), rotation(t.rotation()), scale(t.lossyScale()) {}
  Vec2 operator()(Vec2 local) const {
    Vec3 w = position + rotation * scale.scaled({local.x, local.y, 0});
    return {w.x, w.y};
  }
};

}  // namespace

UiPass::UiPass() = default;
UiPass::~UiPass() = default;

bool UiPass::init(std::filesystem::path fontPath, Log& log, std::string& error) {
  fontPath_ = std::move(fontPath);
  log_ = &log;
  if (!program_.build(kUiVertex, kUiFragment, error)) {
    error = "user-interface shader: " + error;
    return false;
  }
  const std::uint8_t white = 255;
  white_.uploadAlpha(1, 1, &white);
  return true;
}

Font* UiPass::font() {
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
  batchTexture_->bind();
  stream_.draw(batch_);
  batch_.clear();
}

void UiPass::emit(const GlTexture* texture, std::vector<UiVertex>& triangles) {
  if (texture != batchTexture_) {
    flush();
    batchTexture_ = texture;
  }
  batch_.insert(batch_.end(), triangles.begin(), triangles.end());
  triangles.clear();
}

void UiPass::visit(const SceneObject& object) {
  if (!object.activeInHierarchy()) return;
  if (const RectTransform* rt = object.rectTransform()) {
    const Vec2 size = rt->size(), pivot = rt->pivot();
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    const Placement place(*rt);
    std::vector<UiVertex> tris;
    auto unitQuad = [&](const std::vector<Vec2>& unit, Color c) {
      for (Vec2 u : unit) tris.push_back({place({x0 + u.x * size.x, y0 + u.y * size.y}), {0.5f, 0.5f}, c});
    };
    static const std::vector<Vec2> kWhole = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& c : object.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* image = dynamic_cast<const Image*>(c.get())) {
        Color color = image->color;
        if (const Sprite* sprite = image->sprite.get()) color = times(sprite->tint, color);
        if (color.a <= 0) continue;
        if (image->imageType == Image::Type::Filled)
          unitQuad(fillTriangles(image->fillMethod, image->fillOrigin, image->fillAmount()), color);
        else
          unitQuad(kWhole, color);
        emit(&white_, tris);
      } else if (auto* raw = dynamic_cast<const RawImage*>(c.get())) {
        if (raw->color.a <= 0) continue;
        unitQuad(kWhole, raw->color);
        emit(&white_, tris);
      } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
        if (text->text.empty() || text->color.a <= 0 || text->fontSize <= 0) continue;
        Font* f = font();
        if (!f) continue;
        // Rasterise at the size the label shows on screen, then undo the scale the placement
        // applies again, so glyphs stay sharp on a scaled canvas.
        float sx = std::fabs(place.scale.x), sy = std::fabs(place.scale.y);
        if (sx < 1e-6f || sy < 1e-6f) continue;
        TextLayout layout =
            f->layout(text->text, static_cast<float>(text->fontSize) * sy, size.x * sx, text->alignment);
        if (!layout.atlas || layout.glyphs.empty()) continue;
        auto& texture = atlases_[layout.atlas];
        if (!texture) {
          texture = std::make_unique<GlTexture>();
          texture->uploadAlpha(layout.atlas->side, layout.atlas->side, layout.atlas->alpha.data());
        }
        const float midY = y0 + size.y / 2;
        for (const GlyphQuad& g : layout.glyphs) {
          Vec2 a = place({x0 + g.x0 / sx, midY + g.y0 / sy}), b = place({x0 + g.x1 / sx, midY + g.y0 / sy});
          Vec2 d = place({x0 + g.x1 / sx, midY + g.y1 / sy}), e = place({x0 + g.x0 / sx, midY + g.y1 / sy});
          UiVertex va{a, {g.s0, g.t1}, text->color}, vb{b, {g.s1, g.t1}, text->color};
          UiVertex vd{d, {g.s1, g.t0}, text->color}, ve{e, {g.s0, g.t0}, text->color};
          tris.insert(tris.end(), {va, vb, vd, va, vd, ve});
        }
        emit(texture.get(), tris);
      }
    }
  }
  for (const Transform* child : object.transform().children()) visit(child->sceneObject());
}

void UiPass::draw(const Scene& scene, int width, int height) {
  std::vector<const Canvas*> canvases;
  for (const SceneObject* root : scene.roots())
    if (const Canvas* c = root->getComponent<Canvas>(); c && c->isActiveAndEnabled()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  if (canvases.empty()) return;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Keep the buffer's alpha at one: a screenshot must look like the screen.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  program_.use();
  program_.setInt("mask", 0);
  program_.setVec2("screen", {static_cast<float>(width), static_cast<float>(height)});
  batchTexture_ = nullptr;
  for (const Canvas* c : canvases) visit(c->sceneObject());
  flush();
  glDisable(GL_BLEND);
}

}  // namespace snow
