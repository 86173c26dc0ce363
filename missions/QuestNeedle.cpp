/*
 * Registers the action fields that QuestManger::Arrived reads and derives a marker colour from the
 * waypoint's place among its siblings.
 */
#include "missions/QuestNeedle.h"

namespace snow {

void QuestNeedle::describe(ClassBuilder<QuestNeedle>& b) {
  b.field("ShowInterface", &QuestNeedle::ShowInterface)
      .field("Message", &QuestNeedle::Message)
      .field("LoadCargo", &QuestNeedle::LoadCargo)
      .field("HideCarho", &QuestNeedle::HideCarho)
      .field("CargoNo", &QuestNeedle::CargoNo, rule::minimum(0))
      .field("HideQuestObject", &QuestNeedle::HideQuestObject);
}

Color QuestNeedle::gizmoColor() const {
  Transform* parent = transform().parent();
  int n = parent ? parent->childCount() : 1;
  // Four siblings give 0, 0.25, 0.5 and 0.75. Without a parent, n is 1.
  float f = n > 0 ? static_cast<float>(transform().siblingIndex()) / static_cast<float>(n) : 0;
  return {1 - f, 0, f, 1};
}

}  // namespace snow
