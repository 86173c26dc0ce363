#pragma once
// When the 3-D world is drawn smaller than the screen. It is drawn at full size while frames
// fit their budget; only while they run over it does the scale step down, by what the world's
// own pass says a smaller picture saves (software GL pays for the user interface, the logic and
// the vertices whatever the scale), never below the pipeline's render scale, the lowest the
// player accepts (and at most down to half, however high that is). It steps back up once the frames a larger picture
// would take still fit. The user interface is never scaled.
#include <array>
#include <cstddef>

namespace snow {

class RenderScaleControl {
 public:
  /// ms a frame may take (60 frames a second).
  static constexpr double kBudgetMs = 1000.0 / 60;
  /// Steps up only while the frame a step larger would take stays under this share of the
  /// budget, so it does not climb back into the frames it just left.
  static constexpr double kRoom = 0.9;
  /// A step down must save at least this share of the frame, or the world stays as sharp as it is.
  static constexpr double kWorth = 0.05;
  /// The least a step moves the scale (either way).
  static constexpr float kStep = 0.05f;
  /// Frames in a row with room to spare before a step up.
  static constexpr int kCalmFrames = 30;
  /// Frames whose median decides: a hiccup of the machine moves nothing. It acts from the
  /// third frame on, so a slow start is short.
  static constexpr std::size_t kWindow = 9, kFirst = 3;

  /// However high the pipeline's render scale, frames over budget may take the world down to this.
  static constexpr float kLowestFloor = 0.5f;
  /// The lowest scale it may use, 0..1; the scale keeps to it.
  void setFloor(float floor);
  /// How long the last whole frame took and, of that, the world's passes (ms; 0 when unknown:
  /// then the whole frame is taken to be the world's, which pays by area); moves the scale for
  /// the next frame. `stretchMs`, when above 0, is what stretching a smaller world over the
  /// screen costs (kept until told again): below full size a frame pays it, at full size not.
  void frameTook(double frameMs, double worldMs = 0, double stretchMs = 0);
  /// The share of the screen's width and height to draw the next frame's world at, floor..1.
  float scale() const { return scale_; }

 private:
  void restart();
  float scale_ = 1, floor_ = 0;
  double stretch_ = 0;
  std::array<double, kWindow> frames_{}, worlds_{};
  std::size_t count_ = 0;
  int calm_ = 0;
};

}  // namespace snow
