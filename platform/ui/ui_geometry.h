#pragma once
// The shape of a filled image, worked out in the unit square of its rectangle.
#include <vector>

#include "platform/math.h"
#include "platform/ui/graphics.h"

namespace snow {

/// Triangles (three points each) covering the part of the unit square [0, 1]^2 that an image
/// filled to `amount` shows. Horizontal fills from the left (origin 0) or right (1); vertical
/// from the bottom (0) or top (1); radial 360 sweeps clockwise as a pie from the bottom (0),
/// right (1), top (2) or left (3).
std::vector<Vec2> fillTriangles(Image::FillMethod method, int origin, float amount);

/// Triangles covering the rectangle from `lo` to `hi` with its corners rounded by `radius`
/// (per axis, in the same units; each part at most half the side it rounds).
std::vector<Vec2> roundedRectTriangles(Vec2 lo, Vec2 hi, Vec2 radius);

/// Triangles covering a convex outline (points in order, either way round).
std::vector<Vec2> convexTriangles(const std::vector<Vec2>& points);

}  // namespace snow
