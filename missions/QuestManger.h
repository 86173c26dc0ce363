#pragma once
#include <string>
#include <vector>

#include "platform/component_type.h"

namespace snow {

/// Driving-licence classes; the name of each is the saved key whose presence means it is held.
enum class Licences { B, H, E, C };
inline std::vector<std::string> enumNames(Licences) { return {"B", "H", "E", "C"}; }
/// "B", "H", "E" or "C".
std::string licenceName(Licences l);

/// Strength of the snow a mission starts with.
enum class StormType { Snow, Storm };
inline std::vector<std::string> enumNames(StormType) { return {"Snow", "Storm"}; }

/// A vehicle's mission runner. Until the runner's own behaviour arrives it holds the vehicle's
/// mission list for one map; the garage reads it for its map table and mission list.
class QuestManger : public Component {
 public:
  /// One mission, set in content and never made by code.
  struct Quests {
    std::string QuestName;
    std::string Description;
    Ref<Transform> StartingPoint;
    /// Parent of the waypoints; its children in order, the last is the finish.
    Ref<Transform> Nodes;
    std::vector<Ref<Transform>> Targets;
    /// Factor on the vehicle's mass while cargo is loaded.
    float MassMultipler = 1;
    std::string StartingChat;
    std::string FinalChat;
    bool StartWithSnow = false;
    bool EndWithSnow = false;
    StormType _StormType = StormType::Snow;
    Ref<SceneObject> ObjectBeforeStart;
    Licences LicenceType = Licences::B;
    bool Ambulence = false;
    /// Coins paid on completion.
    int Price = 0;
    static void describe(ClassBuilder<Quests>& b);
  };

  std::vector<Quests> QuestList;
  std::string VehicleName;

  static void describe(ClassBuilder<QuestManger>& b);
};

}  // namespace snow
