#pragma once
// Anti-aliasing of the 3-D world: drawn into a buffer of several samples a pixel, so the edge of
// a triangle covers a pixel in part and blends with what is behind it, then averaged into an
// ordinary buffer. Software GL offers up to four samples, and at 1280x720 on two threads they
// cost less than a post-processing pass that finds and blurs edges does.
namespace snow {

class MultisampleTarget {
 public:
  /// Samples a pixel asked for; fewer where the driver allows fewer.
  static constexpr int kSamples = 4;
  MultisampleTarget() = default;
  ~MultisampleTarget();
  MultisampleTarget(const MultisampleTarget&) = delete;
  MultisampleTarget& operator=(const MultisampleTarget&) = delete;

  /// Binds it for drawing, `width` x `height` (remade when that changes); false when the driver
  /// has no multisampled buffer to give, and the world is then drawn without.
  [[nodiscard]] bool bind(int width, int height);
  /// Averages the samples into framebuffer `into` of the same size: colour, and depth too when
  /// `withDepth` (for effects that read it). False when that buffer cannot take it (a window's
  /// own buffer of another format).
  [[nodiscard]] bool resolveInto(unsigned into, bool withDepth) const;
  /// Samples a pixel of the buffer made; 0 before one is.
  int samples() const { return samples_; }

 private:
  void release();
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
  // The driver gave none: not asked again.
  bool refused_ = false;
};

}  // namespace snow
