/*
 * Works on a private copy of a surface's height map and blackens it where the wheels are. The
 * first frame makes the copy and binds it to the material in place of the source; onFrame then
 * only writes into it. Nothing restores a texel, so marks pile up for as long as the copy lives.
 */
#include "weather/DynamicDirt.h"

#include <array>
#include <string>

#include "platform/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "platform/ui/raw_image.h"

namespace snow {

void DynamicDirt::describe(ClassBuilder<DynamicDirt>& b) {
  b.field("raw", &DynamicDirt::raw)
      .field("DirtyMask", &DynamicDirt::DirtyMask)
      .field("_renderer", &DynamicDirt::_renderer, rule::required())
      .field("TextureScale", &DynamicDirt::TextureScale, rule::minimum(1))
      .field("Wheels", &DynamicDirt::Wheels, rule::required());
}

// Products are truncated towards zero: at 10 texels a unit, x 2.37 gives column 23.
void DynamicDirt::PaintPixel(Texture& texture, Vec3 at) const {
  texture.setPixel(static_cast<int>(at.x * static_cast<float>(TextureScale)),
                   static_cast<int>(at.z * static_cast<float>(TextureScale)), Color{0, 0, 0, 1});
}

void DynamicDirt::onFirstFrame() {
  Texture* source = _renderer ? _renderer->material().getTexture(material_property::kHeightMap) : nullptr;
  if (!source) {
    const std::string where = sceneObject().path() + " (DynamicDirt._renderer)";
    log().errorOnce(where,
                    "NullReferenceException in " + where + ": no surface with a \"_HeightMap\"; no dirt is painted");
    setEnabled(false);
    return;
  }
  copy_ = std::make_unique<Texture>(source->name() + "Dirt", source->width(), source->height());
  copy_->setFloat(source->isFloat());
  copy_->setPixels(0, 0, source->width(), source->height(), source->pixels());
  DirtyMask = copy_.get();
  // Height and occlusion share the one copy, so a blackened texel changes both.
  Material& m = _renderer->material();
  m.setTexture(material_property::kHeightMap, copy_.get());
  m.setTexture(material_property::kOcclusionMap, copy_.get());
  if (raw) raw->texture = copy_.get();
}

void DynamicDirt::onFrame() {
  if (!DirtyMask) return;
  static constexpr std::array<Vec2, 7> kSpots{
      {{0, 0}, {0.1f, 0}, {-0.1f, 0}, {0.1f, 0.1f}, {-0.1f, 0.1f}, {0.1f, -0.1f}, {-0.1f, -0.1f}}};
  for (const auto& w : Wheels) {
    if (!w) continue;
    // The spots lie in the wheel's own Y-Z plane and turn with it; PaintPixel then drops the
    // height.
    for (Vec2 s : kSpots) PaintPixel(*DirtyMask, w->position() + w->transformDirection(Vec3{0, s.x, s.y}));
  }
}

}  // namespace snow
