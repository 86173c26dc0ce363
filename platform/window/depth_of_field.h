#pragma once
// The post-processing profile's depth of field: the 3-D world, drawn with its depth into a
// buffer of its own, is copied to the screen blurred by each pixel's distance (gathered at half
// the size, where the blur is wide enough not to show it).
#include <string>

#include "platform/window/gl_objects.h"

namespace snow {

class PassTimer;
struct CameraItem;
struct DepthOfFieldItem;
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
  /// Times its parts ("blur" at half size, "depth of field" at full size) with `timer`; null for none.
  void timeWith(PassTimer* timer) { timer_ = timer; }

 private:
  static void setUniforms(GlProgram& p, int worldWidth, int worldHeight, const CameraItem& camera,
                          const DepthOfFieldItem& d);
  // Gaussian and Bokeh each: the half-size gather and the full-size picture made from it.
  GlProgram gather_[2], composite_[2];
  GlFrameTarget blurred_{true};
  PassTimer* timer_ = nullptr;
};

}  // namespace snow
