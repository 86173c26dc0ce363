#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/prefs_store.h"
#include "missions/QuestManger.h"
#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

class FuelTimer;
class MenuElementMover;
class MenuStrecher;
class Settings;
class WindowToggler;

/// One vehicle of the garage's catalogue; its position in the list is the vehicle index.
struct CarsInMenu {
  std::string Name;
  /// Description shown under the name.
  std::string engineInfo;
  /// Ownership key: present in the save = owned.
  std::string _key;
  /// Coins.
  int price = 0;
  /// A licence requirement is shown on the locked vehicle.
  bool LicenceReq = false;
  Licences Licence = Licences::B;
  /// The model shown in the garage.
  Ref<SceneObject> Truck;
  static void describe(ClassBuilder<CarsInMenu>& b);
};

/// One licence class of the catalogue, listed in the order of the classes.
struct LicenceList {
  /// Name used in the unlock dialog.
  std::string Name;
  /// Tile background, coloured by held state.
  Ref<Image> BG;
  Licences Type = Licences::B;
  /// Coins.
  int Price = 0;
  static void describe(ClassBuilder<LicenceList>& b);
};

/// One map of the catalogue; its position in the list is the map index.
struct MapList {
  /// The map's name; its text is also the map's ownership key.
  Ref<Text> Title;
  Ref<Text> Info;
  Ref<Text> ShortInfo;
  Ref<Text> BubleText;
  Ref<SceneObject> Buble;
  Ref<SceneObject> Locked;
  Ref<Text> PriceText;
  /// Coins.
  int Price = 0;
  Ref<Image> BGImage;
  /// Owned, refreshed from the save by the map refresh.
  bool HasMap = false;
  static void describe(ClassBuilder<MapList>& b);
};

/// The garage: catalogue of vehicles, licences and maps, their unlocking with coins, the choice
/// of map and mission, the launch into a map, the menu's sections and the wheel styles.
class GarageEngine : public Component {
 public:
  /// One map's mission runners, one per vehicle index.
  struct Quests {
    std::vector<Ref<QuestManger>> Car;
    static void describe(ClassBuilder<Quests>& b) { b.field("Car", &Quests::Car); }
  };

  std::vector<Ref<MenuElementMover>> MainMenu;
  Ref<MenuElementMover> Header, Bottom, BottomContent, Licences;
  Ref<MenuStrecher> OpenStracher, CloseStracher;
  Ref<WindowToggler> MapWindow, MissionWindow;
  Ref<SceneObject> ChangeButtons, Options;
  std::vector<CarsInMenu> Vehicles;
  std::vector<LicenceList> LicenceLister;
  std::vector<MapList> MapLister;
  std::vector<Quests> Maps;
  /// One tab per vehicle; each tab's second child is its lock icon.
  std::vector<Ref<Image>> HeaderList;
  /// [0] locked, [1] owned, [2] selected.
  std::vector<Color> headercolors;
  /// [0] not held, [1] held.
  std::vector<Color> licenceColors;
  /// [0] locked, [1] owned, [2] owned and selected.
  std::vector<Color> MapColors;
  /// [0] not licensed, [1] new, [2] done, [3] new and selected.
  std::vector<Color> MissionColors;
  /// Mission icons, in the order of `MissionColors`.
  std::vector<Ref<Sprite>> Icons;
  std::vector<Ref<Sprite>> MapAvatars;
  /// Template of a mission button (a MissionObject).
  Ref<SceneObject> MissionObj;
  Ref<Transform> ListContent;
  Ref<SceneObject> NoMissionText;
  Ref<Text> MissionNameOnMenu, MissionInfo1OnMenu, MissionInfo2OnMenu;
  Ref<Image> MissionIconOnMemu, MapAvatarOnMenu;
  Ref<Text> MapNameOnMenu, LicenceReqText;
  Ref<SceneObject> UnlockLicenceError;
  Ref<Text> CarName, CarInfo, _fuelName;
  Ref<SceneObject> LockedSet;
  Ref<Text> CarPrice;
  Ref<SceneObject> LicenceReqWarning;
  Ref<Text> LicenceText;
  Ref<Text> DriverBalance, DriverBalance2;
  Ref<SceneObject> UnlockDialog;
  Ref<Text> UnlockText, UnlockPrice;
  Ref<SceneObject> InsufficentFunds;
  std::vector<std::string> _WheelNames, _RimNames;
  Ref<Text> WheelName, RimName;
  Ref<Settings> _set;
  Ref<FuelTimer> _ft;

  // State, not saved.
  int CARID = 0;
  /// 9999: none.
  int MapID = kNone;
  /// 9999: none.
  int SelectedMissionID = kNone;
  /// The selected vehicle is owned.
  bool cango = false;
  /// The selected mission may be played.
  bool mango = false;
  bool UnlockModeCar = false, UnlockModeLicence = false, UnlockModeMap = false;
  int _reqLicenceNo = 0;
  int buyMapid = 0;

  static constexpr int kNone = 9999;

  void onFirstFrame() override;

  // Catalogue and unlocking.
  void ChangeStep(int x);
  void ChangeCar(int CarNo);
  void PickStartCar();
  /// "CRVHC" as an index of `Vehicles`: one the catalogue does not hold is vehicle 0 (said once),
  /// for the vehicle shown and the fuel clock alike.
  int startVehicle() const;
  void OpenCarDialog();
  void UnlockLicenceWithButton(int x);
  void LicenceBuyDialog();
  void UnlockItem();
  void UpdatePlayerStatus();
  void InitMaps();
  void InitLicenses();
  void InitHeader();
  // Map and mission choice and launch.
  void InitMapTable();
  void SelectMap(int id);
  void InitMissionList();
  void SelectMission(int x);
  void WaitClose();
  void Play();
  // Menu sections and wheel styles.
  void SectionPicker(int element);
  void ToggleMaps();
  void ToggleMissions();
  void QuitGame();
  void ChangeWheel(int x);
  void ChangeRim(int x);

  static void describe(ClassBuilder<GarageEngine>& b);
  /// What the content check rejects: colliding ownership keys, licences out of order, lists
  /// indexed by vehicle or map that miss some, colour and icon lists too short for their states.
  static void checkSetUp(const GarageEngine& g, std::vector<FieldProblem>& problems);
  /// Each list of vehicle v on map m against the list the map's scene plays for v (length,
  /// order, names, prices, licences), when the content check offers the map scenes.
  static void checkAgainstMaps(const GarageEngine& g, std::vector<FieldProblem>& problems);
  /// The pause menu's maps (NEXT LEVEL opens only owned ones) are the catalogue's, key for key.
  static void checkNextLevels(const GarageEngine& g, std::vector<FieldProblem>& problems);

  /// The missions of vehicle `car` on map `map`, or nullptr when the catalogue has none there.
  const std::vector<QuestManger::Quests>* missions(int map, int car) const;
  bool ownsMap(int map) const;
  bool holds(snow::Licences l) const;
  /// Whether each class B, H, E, C is held, indexed by class.
  std::array<bool, 4> heldLicences() const;
  bool isDone(int map, int car, int mission) const;

 private:
  void openDialog(const std::string& text, int price);
  void styleMissionButton(SceneObject& button, const QuestManger::Quests& q, int j, bool licensed, bool done);
  void closeMissionWindow();
  /// Button `j`: a copy of `MissionObj` under `ListContent`, at the template's world placement, scale 1.
  SceneObject& instantiateButton(int j);
  int stepStyle(const IntKey& key, int x, const std::vector<std::string>& names, Text* label);
};

}  // namespace snow
