#pragma once
// Dynamic resolution: software GL pays for every pixel it shades, so while frames run over their
// budget the 3-D world is drawn at a smaller share of the screen, and back up to full once
// frames have had room to spare for a while. The user interface is never scaled.
#include <array>
#include <cstddef>

namespace snow {

class ResolutionGovernor {
 public:
  /// ms a frame may take (60 frames a second).
  static constexpr double kBudgetMs = 1000.0 / 60;
  /// Over budget above this share of it (a 50 Hz display's frames still fit), room to spare
  /// below that one.
  static constexpr double kOver = 1.25, kRoom = 0.75;
  /// The smallest share of the render scale it goes down to.
  static constexpr float kFloor = 0.5f;
  /// Share put back per step when there is room; going down, the step is what brings the
  /// frame to its budget (pixels cost by area), at least this much.
  static constexpr float kStep = 0.05f;
  /// Frames in a row with room to spare before a step up.
  static constexpr int kCalmFrames = 30;
  /// Frames whose median decides: a hiccup of the machine moves nothing. It acts from the
  /// third frame on, so a slow start is short.
  static constexpr std::size_t kWindow = 9, kFirst = 3;

  /// How long the last whole frame took, ms; moves the scale for the next one.
  void frameTook(double ms);
  /// The share of the render scale to draw the next frame at, kFloor..1.
  float scale() const { return scale_; }

 private:
  float scale_ = 1;
  std::array<double, kWindow> recent_{};
  std::size_t count_ = 0;
  int calm_ = 0;
};

}  // namespace snow
