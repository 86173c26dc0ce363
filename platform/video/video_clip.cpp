/*
 * Registers the clip's fields for description and checking, and works out where one shape's
 * rectangle stands at a given time. The two halves depend on each other: the check reports keys
 * that are out of time order, because the lookup walks them front to back and stops at the first
 * pair that ends at or after the time asked for.
 */
#include "platform/video/video_clip.h"

#include "platform/component_type.h"

namespace snow {

void VideoKey::describe(ClassBuilder<VideoKey>& b) {
  b.field("t", &VideoKey::t, rule::minimum(0)).field("min", &VideoKey::min).field("max", &VideoKey::max);
}

void VideoShape::describe(ClassBuilder<VideoShape>& b) {
  b.field("color", &VideoShape::color).field("keys", &VideoShape::keys);
}

void VideoClip::describe(ClassBuilder<VideoClip>& b) {
  b.field("title", &VideoClip::title)
      .field("length", &VideoClip::length)
      .field("size", &VideoClip::size)
      .field("background", &VideoClip::background)
      .field("shapes", &VideoClip::shapes)
      .check([](const VideoClip& c, std::vector<FieldProblem>& problems) {
        // Written as a negated comparison so that NaN is reported too.
        if (!(c.length > 0)) problems.push_back({"length", "must be above 0, got " + formatFloat(c.length)});
        if (!(c.size.x > 0 && c.size.y > 0)) problems.push_back({"size", "must be above 0 both ways"});
        for (std::size_t i = 0; i < c.shapes.size(); ++i) {
          const auto& keys = c.shapes[i].keys;
          if (keys.empty()) problems.push_back({"shapes[" + std::to_string(i) + "].keys", "needs at least one key"});
          // Equal times pass: with keys at 0, 2, 2 and 4 s, the shape jumps at 2 s from the second
          // key to the third.
          for (std::size_t k = 1; k < keys.size(); ++k)
            if (keys[k].t < keys[k - 1].t)
              problems.push_back({"shapes[" + std::to_string(i) + "].keys[" + std::to_string(k) + "].t",
                                  "comes before the key above it"});
        }
      });
}

bool VideoClip::shapeAt(const VideoShape& s, float t, Vec2& min, Vec2& max) {
  if (s.keys.empty() || t < s.keys.front().t || t > s.keys.back().t) return false;
  for (std::size_t k = 1; k < s.keys.size(); ++k) {
    const VideoKey& a = s.keys[k - 1];
    const VideoKey& b = s.keys[k];
    if (t > b.t) continue;
    // Keys at 2 and 6 s give 0.25 at 3 s. A pair sharing one time takes its later key instead of
    // dividing by zero.
    float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
    min = {a.min.x + (b.min.x - a.min.x) * u, a.min.y + (b.min.y - a.min.y) * u};
    max = {a.max.x + (b.max.x - a.max.x) * u, a.max.y + (b.max.y - a.max.y) * u};
    return true;
  }
  // With two or more keys the loop has already returned, so this serves a single key, at exactly
  // its own time.
  min = s.keys.back().min;
  max = s.keys.back().max;
  return true;
}

}  // namespace snow
