#pragma once
// The fill cycle the control hints share: fill up, pause full, empty, fill again.

namespace snow {

class Image;

/// One frame of the cycle on `image`: while `timer` > 0 it counts down; otherwise the fill
/// moves by `rate` × `dt` towards 1 (fill origin 0) or 0 (origin 1). On reaching 1 the origin
/// becomes 1 and it returns true: the caller sets the pause; on reaching 0 the origin becomes 0.
bool stepFillHint(Image& image, float& timer, float dt, float rate);

}  // namespace snow
