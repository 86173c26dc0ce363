#pragma once
#include "platform/component_type.h"

namespace snow {

/// A short flash over something just bought or won: its object's graphic shows at `peak`
/// opacity and fades out over `duration` s of real time, then the object hides again.
class Flash : public Component {
 public:
  /// s.
  float duration = 0.6f;
  /// Opacity at the start, 0..1.
  float peak = 0.85f;

  /// Shows the flash from the start (again, when it is still fading).
  void Play();
  /// s of the flash still to run; 0 when it is not showing.
  float left() const { return left_; }

  void onFrame() override;
  static void describe(ClassBuilder<Flash>& b);

 private:
  void show(float alpha);
  float left_ = 0;
};

}  // namespace snow
