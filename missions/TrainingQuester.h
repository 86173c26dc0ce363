#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

class GateScript;
class IndicatorScript;
class Rigidbody;
class TutorialShiftListener;

/// The driving course: gear lessons on the knob and short drives to marked points, through
/// gates that open and close, then the results without coins.
class TrainingQuester : public Component {
 public:
  Ref<TutorialShiftListener> _tsl;
  /// Carries the course's trigger volume; its first child is the drive target's marker.
  Ref<SceneObject> QuestParticle;
  /// The four drive points, in order.
  std::vector<Ref<Transform>> QuestPoses;
  Ref<IndicatorScript> _IS;
  /// The lesson overlay.
  Ref<SceneObject> TutoLayer;
  /// The gear-knob panel, drawn with the overlay during a lesson.
  Ref<Transform> ShiftObject;
  /// The panel's place among its siblings, taken on the first frame.
  int shiftSort = 0;
  /// The current step.
  int _questLevel = 0;
  /// The player's vehicle body, held still during lessons.
  Ref<Rigidbody> _carBody;
  /// The three gates of the course.
  std::vector<Ref<GateScript>> Gates;

  static constexpr int kDrivePoints = 4, kGates = 3;
  /// The step that shows the results.
  static constexpr int kFinished = 8;

  /// Advances the course by x steps (0 or 1) and does what the new step asks.
  void Quester(int x);
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<TrainingQuester>& b);

 private:
  void lesson(int kind, int target);
  void drive(int point, bool freeVehicle);
  void holdVehicle(bool still);
  void gate(int index, bool open);
};

}  // namespace snow
