#include "platform/ui/raw_image.h"

namespace snow {

void RawImage::addUiItems(const UiPlacement& place, std::vector<UiItem>& out) const {
  if (shownColor().a <= 0) return;
  place.quad(UiPlacement::wholeRect(), shownColor(), true, out);
}

void RawImage::describe(ClassBuilder<RawImage>& b) {
  describeGraphic(b);
  b.field("texture", &RawImage::texture).field("uvPosition", &RawImage::uvPosition).field("uvSize", &RawImage::uvSize);
}

}  // namespace snow
