#pragma once
// The stepping the garage's panels share: a 0..1 interpolation factor run towards one end.
#include "platform/math.h"

namespace snow {

/// One frame of a slide or stretch: while short of its end, `lerper` moves by `step` (it may
/// pass the end by a little; placing clamps it); standing at or past the end it is set exactly
/// to it. Returns true in that last case: the panel is at its end and the motion switches off.
inline bool stepLerper(float& lerper, bool towardsOne, float step) {
  if (towardsOne) {
    if (lerper < 1) {
      lerper += step;
      return false;
    }
    lerper = 1;
    return true;
  }
  if (lerper > 0) {
    lerper -= step;
    return false;
  }
  lerper = 0;
  return true;
}

inline Vec2 lerpVec2(Vec2 a, Vec2 b, float t) {
  t = clamp01(t);
  return a + (b - a) * t;
}

}  // namespace snow
