/*
 * Declares components and plain records whose describe functions give the loader's tests a known
 * set of fields, rules and operations. Each describe pairs a name used in content with a member
 * pointer, and the tests use those names to load values, to report problems and to print values
 * back as text. Mission and CarsInMenu are not components: they exist as values inside a
 * component's fields. registerContentTestClasses enters the component classes in a registry and
 * has to run before content naming them is loaded. The tests' JSON and expected messages depend on
 * these spellings, defaults and rules.
 */
#pragma once
// Small component classes for the loader's tests: one field of each kind, operations with arguments.
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/scene_object.h"

namespace snow::test {

// Only hits is declared as a field. level and said are plain members that keep what the operations
// did, for a test to read after a call.
class Target : public Component {
 public:
  int hits = 0;
  float level = 0;
  std::string said;
  // Adds instead of assigning, so repeated calls show: Hit(2) then Hit(3) on a new Target leaves
  // 5, while SetLevel and Say keep just the last call.
  void Hit(int n) { hits += n; }
  void SetLevel(float v) { level = v; }
  // Both arguments show in the result: ("go", true) stores "go!" and ("go", false) stores "go".
  void Say(std::string text, bool loud) { said = loud ? text + "!" : text; }
  static void describe(ClassBuilder<Target>& b) {
    b.field("hits", &Target::hits)
        .operation("Hit", &Target::Hit)
        .operation("SetLevel", &Target::SetLevel)
        .operation("Say", &Target::Say);
  }
};

/// Derived, so references of the base class must accept it.
class BigTarget : public Target {
 public:
  int armor = 0;
  // Lists hits and Hit again through Target's member pointers, which C++ converts for a derived
  // class; SetLevel and Say are not in this list.
  static void describe(ClassBuilder<BigTarget>& b) {
    b.field("hits", &Target::hits).field("armor", &BigTarget::armor).operation("Hit", &Target::Hit);
  }
};

// Has no enumNames overload, so the fields of this type pass their names themselves. Those must
// follow the enumerator order, because the strings carry no numbers: Run is 1 and "Run" stands at
// index 1.
enum class Mode { Idle, Run, Stop };

// None of its fields carries a rule, so a test can write just the field it is about, as
// limits_test.cpp does with label and steps.
class Probe : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec2 size;
  Vec3 offset;
  Color tint;
  Mode mode = Mode::Idle;
  Ref<SceneObject> other;
  Ref<Transform> place;
  Ref<RectTransform> panel;
  Ref<Target> target;
  Ref<Sprite> icon;
  Ref<AudioClip> sound;
  CallList onFire;
  std::vector<int> steps;
  std::vector<std::string> names;
  std::vector<Ref<Target>> targets;
  std::vector<Mode> modes;

  static void describe(ClassBuilder<Probe>& b) {
    b.field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("mode", &Probe::mode, {"Idle", "Run", "Stop"})
        .field("other", &Probe::other)
        .field("place", &Probe::place)
        .field("panel", &Probe::panel)
        .field("target", &Probe::target)
        .field("icon", &Probe::icon)
        .field("sound", &Probe::sound)
        .field("onFire", &Probe::onFire)
        .field("steps", &Probe::steps)
        .field("names", &Probe::names)
        .field("targets", &Probe::targets)
        .field("modes", &Probe::modes, {"Idle", "Run", "Stop"});
  }
};

// Records, lists of records and lists of lists, shaped like a garage's and its missions' but the
// loader's own, with rules of their own. The game's real mission list is read through its own
// declaration in tests/missions/quest_list_content_test.cpp.

enum class Licences { B, H, E, C };
// The argument selects the overload by its type and its value is not read. Names follow the
// enumerator order, so "E" at index 2 stands for Licences::E; a new enumerator needs its name at
// the same position.
inline std::vector<std::string> enumNames(Licences) { return {"B", "H", "E", "C"}; }
enum class StormType { Snow, Storm };
inline std::vector<std::string> enumNames(StormType) { return {"Snow", "Storm"}; }

/// One mission: fifteen fields, transforms and a list of transforms among them.
struct Mission {
  std::string QuestName, Description;
  Ref<Transform> StartingPoint, Nodes;
  std::vector<Ref<Transform>> Targets;
  float MassMultipler = 1;
  std::string StartingChat, FinalChat;
  bool StartWithSnow = false, EndWithSnow = false;
  StormType _StormType = StormType::Snow;
  Ref<SceneObject> ObjectBeforeStart;
  Licences LicenceType = Licences::B;
  bool Ambulence = false;
  int Price = 0;
  // The strings are the keys content must use, odd spellings included: records_test.cpp expects
  // "Ambulance" to be refused with a hint at "Ambulence". Renaming one means changing the JSON
  // texts too.
  static void describe(ClassBuilder<Mission>& b) {
    b.field("QuestName", &Mission::QuestName, rule::nonEmpty())
        .field("Description", &Mission::Description)
        .field("StartingPoint", &Mission::StartingPoint, rule::required())
        .field("Nodes", &Mission::Nodes)
        .field("Targets", &Mission::Targets)
        .field("MassMultipler", &Mission::MassMultipler, rule::minimum(0))
        .field("StartingChat", &Mission::StartingChat)
        .field("FinalChat", &Mission::FinalChat)
        .field("StartWithSnow", &Mission::StartWithSnow)
        .field("EndWithSnow", &Mission::EndWithSnow)
        .field("_StormType", &Mission::_StormType)
        .field("ObjectBeforeStart", &Mission::ObjectBeforeStart)
        .field("LicenceType", &Mission::LicenceType)
        .field("Ambulence", &Mission::Ambulence)
        .field("Price", &Mission::Price, rule::minimum(0));
  }
};

/// A mission runner: the missions of one vehicle on one map.
class MissionRunner : public Component {
 public:
  // Has no rule, so a runner without missions is valid; Map1/Pickup in records_test.cpp is one.
  std::vector<Mission> QuestList;
  std::string VehicleName;
  static void describe(ClassBuilder<MissionRunner>& b) {
    b.field("QuestList", &MissionRunner::QuestList).field("VehicleName", &MissionRunner::VehicleName);
  }
};

struct CarsInMenu {
  std::string Name, engineInfo, _key;
  int price = 0;
  bool LicenceReq = false;
  Licences Licence = Licences::B;
  Ref<SceneObject> Truck;
  Ref<Sprite> Picture;
  Ref<Target> Badge;
  // The order of these calls is also the order in which a record prints, which the Featured case
  // in records_test.cpp compares as one string.
  static void describe(ClassBuilder<CarsInMenu>& b) {
    b.field("Name", &CarsInMenu::Name)
        .field("engineInfo", &CarsInMenu::engineInfo)
        .field("_key", &CarsInMenu::_key, rule::nonEmpty())
        .field("price", &CarsInMenu::price, rule::minimum(0))
        .field("LicenceReq", &CarsInMenu::LicenceReq)
        .field("Licence", &CarsInMenu::Licence)
        .field("Truck", &CarsInMenu::Truck)
        .field("Picture", &CarsInMenu::Picture)
        .field("Badge", &CarsInMenu::Badge);
  }
};

/// A garage's catalogue: vehicles, the runners per map and vehicle, price tables.
class Catalogue : public Component {
 public:
  std::vector<CarsInMenu> Vehicles;
  // The outer index is the map and the inner one the vehicle. With no required rule, an entry may
  // be null where a map has no runner for a vehicle.
  std::vector<std::vector<Ref<MissionRunner>>> Runners;
  std::vector<std::vector<int>> Prices;
  std::vector<Licences> Classes;
  CarsInMenu Featured;
  // The range on Prices concerns the integers two lists down, so an empty inner list passes.
  static void describe(ClassBuilder<Catalogue>& b) {
    b.field("Vehicles", &Catalogue::Vehicles, rule::nonEmpty())
        .field("Runners", &Catalogue::Runners)
        .field("Prices", &Catalogue::Prices, rule::range(0, 1000000))
        .field("Classes", &Catalogue::Classes)
        .field("Featured", &Catalogue::Featured);
  }
};

/// One field per kind of constraint.
class Rules : public Component {
 public:
  Ref<Target> target;
  std::vector<Ref<Target>> targets;
  std::vector<int> list;
  // These four defaults keep their own rules: 0 lies in 0 to 100, 0.5 is not above 1, "x" is not
  // empty and "a" is one of the two kinds. The references and lists start null or empty.
  int price = 0;
  float ratio = 0.5f;
  std::string name = "x";
  std::string kind = "a";
  Ref<Sprite> icon;
  static void describe(ClassBuilder<Rules>& b) {
    b.field("target", &Rules::target, rule::required())
        .field("targets", &Rules::targets, rule::required())
        .field("list", &Rules::list, rule::nonEmpty(), rule::minimum(1))
        .field("price", &Rules::price, rule::range(0, 100))
        .field("ratio", &Rules::ratio, rule::maximum(1))
        .field("name", &Rules::name, rule::nonEmpty())
        .field("kind", &Rules::kind, rule::oneOf({"a", "b"}))
        .field("icon", &Rules::icon, rule::required());
  }
};

/// Named values of each kind a map may hold: numbers, colours, references, records, lists.
class Palette : public Component {
 public:
  // std::less<> lets a map be searched by string_view or literal without building a std::string
  // for the key.
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, Ref<Target>, std::less<>> targets;
  std::map<std::string, Ref<Sprite>, std::less<>> icons;
  std::map<std::string, CarsInMenu, std::less<>> cars;
  std::map<std::string, std::vector<int>, std::less<>> tables;
  // Starts with one entry so that the default already meets both rules: the map is not empty and
  // 0.5 lies in 0 to 1.
  std::map<std::string, float, std::less<>> levels{{"default", 0.5f}};
  static void describe(ClassBuilder<Palette>& b) {
    b.field("floats", &Palette::floats)
        .field("colors", &Palette::colors)
        .field("targets", &Palette::targets, rule::required())
        .field("icons", &Palette::icons)
        .field("cars", &Palette::cars)
        .field("tables", &Palette::tables, rule::minimum(0))
        .field("levels", &Palette::levels, rule::nonEmpty(), rule::range(0, 1));
  }
};

// The string is what a scene writes as "type" and what messages and printed references show.
// Mission and CarsInMenu stay out, since their describe is reached through the fields that hold
// them.
inline void registerContentTestClasses(ComponentRegistry& r) {
  r.add<Palette>("Palette");
  r.add<Rules>("Rules");
  r.add<Target>("Target");
  r.add<BigTarget>("BigTarget");
  r.add<Probe>("Probe");
  r.add<MissionRunner>("MissionRunner");
  r.add<Catalogue>("Catalogue");
}

}  // namespace snow::test
