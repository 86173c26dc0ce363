#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

class TutorialShiftUISlide;

/// Watches one gear lesson of the driving course: done when the real knob comes within a unit
/// of the lesson's target, whether it rests there or only passes over it in a drag.
class TutorialShiftListener : public Component {
 public:
  /// The ghost knob; its first child carries an image too.
  Ref<Image> FaleKnob;
  /// The real gear knob.
  Ref<Image> Knob;
  /// One hint per lesson kind.
  std::vector<Ref<TutorialShiftUISlide>> Shifters;
  /// The knob positions that complete each lesson kind.
  std::vector<Ref<Transform>> KnobTargets;
  int _knobTarget = 0;
  bool _checking = false;
  bool Done = false;

  /// World distance (the canvas's units) within which the knob counts as on its target.
  static constexpr float kReach = 1;

  /// Starts lesson kind x, completed at knob target `target`.
  void WakeTargetShifter(int x, int target);
  void onFrame() override;
  static void describe(ClassBuilder<TutorialShiftListener>& b);

 private:
  void ghostAlpha(float a);
};

}  // namespace snow
