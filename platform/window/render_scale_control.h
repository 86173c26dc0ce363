#pragma once
// When the 3-D world is drawn smaller than the screen. It is drawn at full size while frames
// fit their budget; only while they run over it does the scale step down, by what the world's
// own passes, measured at the scales drawn, say a smaller picture saves (software GL pays for
// the user interface, the draws and the vertices whatever the scale, and for stretching a
// smaller world over the screen), never below the pipeline's render scale, the lowest the
// player accepts (and at most down to half, however high that is). It steps back up once the
// frame a larger picture would take still fits, and goes back to full size when the scale is
// found to save nothing. The user interface is never scaled.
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
  /// A step down must save at least this share of the frame, or the world stays as sharp as it
  /// is; full size costing no more than this over the frame now is taken back at once.
  static constexpr double kWorth = 0.05;
  /// The least a step moves the scale (either way).
  static constexpr float kStep = 0.05f;
  /// Frames in a row with room to spare before a step up.
  static constexpr int kCalmFrames = 30;
  /// Frames whose median decides: a hiccup of the machine moves nothing. It acts from the
  /// third frame on, so a slow start is short.
  static constexpr std::size_t kWindow = 9, kFirst = 3;

  /// Two measurements' scales must lie this far apart in area before what the world cost between
  /// them says what area costs: closer together, a busy machine's noise is all they show, and a
  /// world that seemed to cost the same smaller went back to full size at several times the cost.
  static constexpr double kSpread = 0.15;
  /// However high the pipeline's render scale, frames over budget may take the world down to this.
  static constexpr float kLowestFloor = 0.5f;
  /// The lowest scale it may use, 0..1; the scale keeps to it.
  void setFloor(float floor);
  /// What a measured frame's world cost when drawn at `scale`: its passes that pay by area
  /// (`worldMs`) and, drawn smaller, the stretch over the screen (`stretchMs`), both ms. Until
  /// two scales have been measured, the world is taken to pay wholly by area.
  void worldTook(float scale, double worldMs, double stretchMs = 0);
  /// How long the last whole frame took, ms; moves the scale for the next frame. Until the
  /// world has been measured, the whole frame is taken to be the world's.
  void frameTook(double frameMs);
  /// The share of the screen's width and height to draw the next frame's world at, floor..1.
  float scale() const { return scale_; }

 private:
  // The median of the latest measurements at one scale: one frame drawn pass by pass on a busy
  // machine says little.
  struct Sample {
    float scale = 0;
    double ms = -1;
    std::array<double, 5> recent{};
    std::size_t count = 0;
  };
  void restart();
  /// The world's cost at scale `t` (ms), from the samples; `frame` stands in for it unmeasured.
  double worldAt(float t, double frame) const;
  float scale_ = 1, floor_ = 0;
  double stretch_ = 0;
  // The latest measurement, and one at another scale: the farthest in area of those since.
  Sample latest_, other_;
  std::array<double, kWindow> frames_{};
  std::size_t count_ = 0;
  int calm_ = 0, sharp_ = 0;
};

}  // namespace snow
