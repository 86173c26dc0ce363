#pragma once
// A mission waypoint's actions.
#include <string>

#include "platform/component_type.h"

namespace snow {

/// The actions of a mission waypoint, carried out by the runner on arrival.
class QuestNeedle : public Component {
 public:
  /// Show the banner with `Message` before the icon moves on.
  bool ShowInterface = false;
  std::string Message;
  /// Load cargo piece `CargoNo` and switch the carrying rules on.
  bool LoadCargo = false;
  /// Unload all cargo and switch the carrying rules off.
  bool HideCarho = false;
  /// Index among the children of the vehicle's cargo pool.
  int CargoNo = 0;
  bool HideQuestObject = false;
  static void describe(ClassBuilder<QuestNeedle>& b);
  /// Level design's marker colour: red for the first sibling to blue for the last.
  Color gizmoColor() const;
};

}  // namespace snow
