#pragma once
// The level's single mission trigger volume.
#include "platform/component_type.h"

namespace snow {

class QuestManger;

/// The level's single trigger volume: tells the active runner when the player's vehicle enters.
class TaskTrigger : public Component {
 public:
  Ref<QuestManger> _qm;
  void onFirstFrame() override;
  void onTriggerEntry(const TriggerEntry& e) override;
  static void describe(ClassBuilder<TaskTrigger>& b);
};

}  // namespace snow
