/*
 * Registers the texture and its visible rectangle for content, after the shared graphic fields.
 */
#include "platform/ui/raw_image.h"

namespace snow {

void RawImage::describe(ClassBuilder<RawImage>& b) {
  describeGraphic(b);
  b.field("texture", &RawImage::texture).field("uvPosition", &RawImage::uvPosition).field("uvSize", &RawImage::uvSize);
}

}  // namespace snow
