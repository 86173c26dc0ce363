#pragma once
// A video clip played by the local video player: flat shapes moving between key frames over a
// background, which keeps a generated clip small and needs no decoder.
#include <string>
#include <vector>

#include "platform/asset.h"

namespace snow {

/// Where a shape is at `t`.
struct VideoKey {
  /// s from the clip's start.
  float t = 0;
  /// Clip units from its centre (the clip is `size` units).
  Vec2 min, max;
  static void describe(ClassBuilder<VideoKey>& b);
};

/// A flat rectangle, shown from its first key to its last, moving linearly between keys.
struct VideoShape {
  Color color;
  std::vector<VideoKey> keys;
  static void describe(ClassBuilder<VideoShape>& b);
};

class VideoClip : public Asset {
 public:
  using Asset::Asset;
  std::string title;
  /// s.
  float length = 10;
  Vec2 size{320, 180};
  Color background;
  std::vector<VideoShape> shapes;
  static void describe(ClassBuilder<VideoClip>& b);

  /// One shape's rectangle at `t`; false when it is not shown then.
  static bool shapeAt(const VideoShape& s, float t, Vec2& min, Vec2& max);
};

}  // namespace snow
