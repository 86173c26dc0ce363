#pragma once
// The post-processing profile's depth of field: the 3-D world, drawn with its depth into a
// buffer of its own, is copied to the screen blurred by each pixel's distance.
#include <string>

#include "platform/window/gl_objects.h"

namespace snow {

struct CameraItem;
struct PostItem;

class DepthOfFieldPass {
 public:
  DepthOfFieldPass() = default;
  DepthOfFieldPass(const DepthOfFieldPass&) = delete;
  DepthOfFieldPass& operator=(const DepthOfFieldPass&) = delete;

  /// Compiles both modes' programs; false with `error` naming the one that failed.
  [[nodiscard]] bool init(std::string& error);
  /// Draws `world` (colour and sampled depth, `worldWidth` x `worldHeight`) over the whole bound
  /// buffer, blurred as `post` says for a picture seen through `camera`. Needs a vertex array bound.
  void draw(const GlFrameTarget& world, int worldWidth, int worldHeight, const CameraItem& camera,
            const PostItem& post);

 private:
  GlProgram gaussian_, bokeh_;
};

}  // namespace snow
