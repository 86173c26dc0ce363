#pragma once
// A texture as the window uploads it under the quality settings' texture limit: each level
// dropped halves its width and height (down to one texel), the dropped texels averaged away;
// the GL then makes the rest of the mip chain from what was uploaded.
#include <vector>

#include "platform/render/material.h"

namespace snow {

/// A side of `side` texels with `limit` mip levels dropped (a negative limit drops none).
int reducedSide(int side, int limit);

/// The rectangle `r` (in the reduced texture's texels, rows from the bottom) of `t` with `limit`
/// levels dropped: each texel the average of the block of `t` it stands for, the last row and
/// column of an odd size taking in what is left over.
std::vector<Color> reducedPixels(const Texture& t, int limit, Texture::Rect r);

/// The rectangle of the reduced texture that a change to `r` of the full one touches.
Texture::Rect reducedRect(const Texture& t, int limit, Texture::Rect r);

}  // namespace snow
