#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

/// The driving course's hint: slides the ghost knob along a path of points, a second a
/// segment, and starts the path again after its last segment.
class TutorialShiftUISlide : public Component {
 public:
  /// The ghost knob it moves.
  Ref<Transform> Knob;
  /// The points of the path (world positions are read), at least two.
  std::vector<Ref<Transform>> Targets1;
  /// 0..1 along the current segment.
  float _lerper = 0;
  float _timer = 0;
  /// The current segment.
  int counter = 0;

  void onFrame() override;
  static void describe(ClassBuilder<TutorialShiftUISlide>& b);
};

}  // namespace snow
