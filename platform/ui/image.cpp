/*
 * Registers a picture's fields for content, after the colour fields graphics share; the enum names
 * follow the order of the enum values.
 */
#include "platform/ui/image.h"

namespace snow {

void Image::describe(ClassBuilder<Image>& b) {
  describeGraphic(b);
  b.field("sprite", &Image::sprite)
      .field("imageType", &Image::imageType, {"Simple", "Sliced", "Filled"})
      .field("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial360"})
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount_);
}

}  // namespace snow
