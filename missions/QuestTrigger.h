#pragma once
#include "platform/component_type.h"
#include "platform/math.h"

namespace snow {

class TrainingQuester;

/// The driving course's trigger volume: reports the player's vehicle arriving at the current
/// drive point, once per place it is put.
class QuestTrigger : public Component {
 public:
  Ref<TrainingQuester> _tq;
  /// Arrivals go to the course.
  bool Tuto = false;
  /// An arrival has been reported at the current place.
  bool _once = false;

  /// Moves the volume to `newPos` (world); arrivals count again from the end of this frame.
  void SetPos(Vec3 newPos);
  void onTriggerEntry(const TriggerEntry& e) override;
  static void describe(ClassBuilder<QuestTrigger>& b);

 private:
  Routine rearm();
};

}  // namespace snow
