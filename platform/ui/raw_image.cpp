/*
 * Draws the image as one quad, textured through the uv rectangle when `texture` resolves and in
 * flat colour when it does not; zero alpha adds nothing.
 */
#include "platform/ui/raw_image.h"

namespace snow {

void RawImage::addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const {
  if (shownColor().a <= 0) return;
  if (const Texture* t = texture.get()) place.texturedQuad(*t, uvPosition, uvSize, shownColor(), out);
  else place.quad(UiPlacement::wholeRect(), shownColor(), true, out);
}

void RawImage::describe(ClassBuilder<RawImage>& b) {
  describeGraphic(b);
  b.field("texture", &RawImage::texture).field("uvPosition", &RawImage::uvPosition).field("uvSize", &RawImage::uvSize);
}

}  // namespace snow
