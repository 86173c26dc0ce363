#pragma once
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"

namespace snow {

class GameEngine;
class HumanCarryLicence;
class IndicatorScript;
class QuestTexts;
class VehicleController;

/// Driving-licence classes; the name of each is the saved key whose presence means it is held.
enum class Licences { B, H, E, C };
inline std::vector<std::string> enumNames(Licences) { return {"B", "H", "E", "C"}; }
/// "B", "H", "E" or "C".
std::string licenceName(Licences l);

/// Strength of the snow a mission starts with.
enum class StormType { Snow, Storm };
inline std::vector<std::string> enumNames(StormType) { return {"Snow", "Storm"}; }

/// A vehicle's mission runner on one map: offers the next mission at its starting point, leads
/// through the waypoints and their cargo actions, pays and records the completion. The garage's
/// copies only hold the list (their scene has no "GameEngine" object, so they stay idle).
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
    /// The picture of its kind (crates, a glass, a flame, logs, a cross) on the garage's list.
    Ref<Sprite> Icon;
    bool Ambulence = false;
    /// Coins paid on completion.
    int Price = 0;
    static void describe(ClassBuilder<Quests>& b);
  };

  std::vector<Quests> QuestList;
  /// Index of the offered or running mission.
  int CurrentQuest = 0;
  /// Index in `Targets` of the waypoint now targeted.
  int CurrentTransform = 0;
  Ref<IndicatorScript> _Ids;
  Ref<AudioClip> QuestAvailableSound, QuestStart;
  Ref<AudioSource> QuestSound;
  /// A mission is running.
  bool OnQuest = false;
  Ref<QuestTexts> _header, _desc;
  /// The arrival at the current target has been handled.
  bool _arriveOnce = false;
  /// The level's single trigger volume, moved onto the current target.
  Ref<Transform> questTrigger;
  Ref<VehicleController> _car;
  Ref<GameEngine> _GE;
  std::string VehicleName;
  /// Coins a watched reward video adds after the mission (half its price).
  int extraReward = 0;
  Ref<HumanCarryLicence> _hcl;

  void onFirstFrame() override;
  /// Offers mission `CurrentQuest` (delayed call only).
  void PrepareQuest();
  /// Starts mission x.
  void QuestStarter(int x);
  /// Targets waypoint `CurrentTransform` (delayed call only).
  void putWaypoint();
  /// The player's vehicle entered the trigger volume.
  void Arrived();
  /// Completes the running mission: coins, progress, results screen.
  void LevelFinished();
  /// After a watched extra-reward video: adds `extraReward` and shows the new reward.
  void ApplyExtra();
  void ApplyExtraReward();
  /// Content operation: titles "VEHICLE Mission N", descriptions "Licence Type : X".
  void SortTheList();
  static void describe(ClassBuilder<QuestManger>& b);

  /// Mission indices that pay the 450-coin bonus.
  static bool isBonusMission(int index);
  static constexpr int kBonusCoins = 450;

 private:
  void addCoins(long long amount);
  /// The mission the garage picks when none is selected: the first licensed one not done, or 0.
  int firstNewMission(int car, int map) const;
  void switchWeather(const Quests& q);
  GameEngine* gameEngine();
  int lastPrice_ = 0;
};

}  // namespace snow
