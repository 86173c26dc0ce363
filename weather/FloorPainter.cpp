/*
 * Replaces the base map of the renderer on this object with a copy whose mip levels are tinted by
 * level. All the work is done once on the first frame, and the source texture is only read. The
 * component owns the copy, so it has to outlive the material's use of it.
 */
#include "weather/FloorPainter.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_object.h"

namespace snow {

void FloorPainter::describe(ClassBuilder<FloorPainter>& b) {
  b.value("tintedLevels",
          [](const FloorPainter& p) { return p.copy_ ? std::min(kTintedLevels, p.copy_->mipCount()) : 0; });
}

void FloorPainter::onFirstFrame() {
  auto* renderer = getComponent<MeshRenderer>();
  const Texture* source = renderer ? renderer->material().getTexture(material_property::kBaseMap) : nullptr;
  if (!source) {
    const std::string where = sceneObject().path() + " (FloorPainter)";
    log().errorOnce(where, "NullReferenceException in " + where + ": no material with a \"_BaseMap\"; nothing tinted");
    return;
  }
  copy_ = std::make_unique<Texture>(source->name() + "Floor", source->width(), source->height());
  copy_->setFloat(source->isFloat());
  // Set before the loop, which takes its bound from the copy's own mip count.
  copy_->setMipmaps(source->hasMipmaps());
  static constexpr std::array<Color, kTintedLevels> kLevelColour{{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}};
  // Every level is copied as it is, so those past the tinted ones stay the original's.
  for (int level = 0; level < copy_->mipCount(); ++level) {
    std::vector<Color> texels = source->levelPixels(level);
    if (level < kTintedLevels) {
      const Color to = kLevelColour[static_cast<std::size_t>(level)];
      // A linear blend by kTint, alpha included: at level 0 a white texel becomes (1, 0.67, 0.67,
      // 1).
      for (Color& c : texels)
        c = {c.r + (to.r - c.r) * kTint, c.g + (to.g - c.g) * kTint, c.b + (to.b - c.b) * kTint,
             c.a + (to.a - c.a) * kTint};
    }
    copy_->setLevelPixels(level, std::move(texels));
  }
  renderer->material().setTexture(material_property::kBaseMap, copy_.get());
}

}  // namespace snow
