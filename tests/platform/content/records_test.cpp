/*
 * Loads one small garage pack and checks how records, lists of records and lists of lists travel
 * from JSON into component fields. The fixture writes the pack anew for each test; the first two
 * tests load and build it, then compare the values directly and through dotted paths. The
 * parameterised test changes one piece of the scene text and expects a single error naming the
 * exact element. All of them lean on kGarage, so an edit there can affect indexes, printed values
 * and replacement texts further down.
 */
#include <gtest/gtest.h>

#include "platform/transform.h"
#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

// A garage in miniature: two maps, two vehicles, a runner per map and vehicle.
const char* kPack = R"({"name": "garage", "scenes": {"Garage": "scenes/Garage.json"}, "assets": ["assets.json"]})";
// The sprites need no content of their own; the scene refers to them by name through Picture.
const char* kAssets = R"({"sprites": {"Pickup": {}, "Tipper": {}}})";
// The first mission writes all fifteen fields and the second only five, so both given and default
// values are covered. Several objects share the names Pickup and Tipper, which is why references
// are written as full paths. Trucks/Tipper carries a Target because Badge, a reference to that
// component, points there. The null in Runners and the empty list in Prices are deliberate edge
// cases.
const char* kGarage = R"({"objects": [
  {"name": "Trucks", "children": [{"name": "Pickup"}, {"name": "Tipper", "components": [{"type": "Target"}]}]},
  {"name": "Map0", "children": [
    {"name": "Start"}, {"name": "Nodes", "children": [{"name": "W0"}, {"name": "W1"}]}, {"name": "Crate"},
    {"name": "Pickup", "components": [{"type": "MissionRunner", "VehicleName": "Pickup", "QuestList": [
      {"QuestName": "Logs", "Description": "Bring the logs", "StartingPoint": "Map0/Start", "Nodes": "Map0/Nodes",
       "Targets": ["Map0/Nodes/W0", "Map0/Nodes/W1"], "MassMultipler": 1.5, "StartingChat": "Hi", "FinalChat": "Bye",
       "StartWithSnow": true, "EndWithSnow": false, "_StormType": "Storm", "ObjectBeforeStart": "Map0/Crate",
       "LicenceType": "H", "Ambulence": false, "Price": 250},
      {"QuestName": "Doctor", "StartingPoint": "Map0/Start", "Ambulence": true, "Price": 400, "LicenceType": "C"}
    ]}]},
    {"name": "Tipper", "components": [{"type": "MissionRunner", "VehicleName": "Tipper"}]}]},
  {"name": "Map1", "children": [{"name": "Pickup", "components": [{"type": "MissionRunner"}]}]},
  {"name": "Engine", "components": [{"type": "Catalogue",
    "Vehicles": [
      {"Name": "Pickup", "_key": "Car0", "Truck": "Trucks/Pickup", "Picture": "Pickup"},
      {"Name": "Tipper", "engineInfo": "Six wheels", "_key": "Car1", "price": 5000, "LicenceReq": true, "Licence": "E",
       "Truck": "Trucks/Tipper", "Picture": "Tipper", "Badge": "Trucks/Tipper"}],
    "Runners": [["Map0/Pickup", "Map0/Tipper"], ["Map1/Pickup", null]],
    "Prices": [[0, 100, 250], [], [7]],
    "Classes": ["B", "H", "E", "C"],
    "Featured": {"Name": "Tipper", "_key": "Car1", "Truck": "Trucks/Tipper"}}]}
]})";

class RecordsTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    // Written before each test, so a test that replaces the scene leaves nothing behind for the
    // next one.
    write({{"garage/pack.json", kPack}, {"garage/assets.json", kAssets}, {"garage/scenes/Garage.json", kGarage}});
  }
};

// References are compared by address with what findPath returns, which proves that they lead into
// this built scene and not to an equal object elsewhere.
TEST_F(RecordsTest, RecordsAndNestedListsBuildWithReferencesIntoTheScene) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Garage");
  auto* catalogue = scene->findPath("Engine")->getComponent<Catalogue>();
  ASSERT_TRUE(catalogue);
  ASSERT_EQ(catalogue->Vehicles.size(), 2u);
  const CarsInMenu& tipper = catalogue->Vehicles[1];
  EXPECT_EQ(tipper.Name, "Tipper");
  EXPECT_EQ(tipper.engineInfo, "Six wheels");
  EXPECT_EQ(tipper._key, "Car1");
  EXPECT_EQ(tipper.price, 5000);
  EXPECT_TRUE(tipper.LicenceReq);
  EXPECT_EQ(tipper.Licence, Licences::E);
  // Truck and Badge hold the same path, "Trucks/Tipper". The type of the field decides what it
  // yields: the object itself here, its Target component for Badge.
  EXPECT_EQ(tipper.Truck.get(), scene->findPath("Trucks/Tipper"));
  // A sprite belongs to the pack, so it is looked up among the assets and not in the scene.
  EXPECT_EQ(tipper.Picture.get(), pack->assets().find<Sprite>("Tipper"));
  EXPECT_EQ(tipper.Badge.get(), scene->findPath("Trucks/Tipper")->getComponent<Target>());
  // Fields content leaves out keep the record's defaults.
  EXPECT_EQ(catalogue->Vehicles[0].price, 0);
  EXPECT_FALSE(catalogue->Vehicles[0].Badge);
  // Featured is a record directly in a field, without a list around it, and resolves its
  // references the same way.
  EXPECT_EQ(catalogue->Featured.Truck.get(), scene->findPath("Trucks/Tipper"));

  ASSERT_EQ(catalogue->Runners.size(), 2u);
  ASSERT_EQ(catalogue->Runners[0].size(), 2u);
  EXPECT_EQ(catalogue->Runners[0][1].get(), scene->findPath("Map0/Tipper")->getComponent<MissionRunner>());
  EXPECT_EQ(catalogue->Runners[1][0].get(), scene->findPath("Map1/Pickup")->getComponent<MissionRunner>());
  // The null in content keeps its place in the list as an empty reference; the size of the inner
  // list does not shrink.
  EXPECT_FALSE(catalogue->Runners[1][1]);
  // The empty list in the middle stays as an element, so {7} is still found at index 2.
  EXPECT_EQ(catalogue->Prices, (std::vector<std::vector<int>>{{0, 100, 250}, {}, {7}}));
  EXPECT_EQ(catalogue->Classes, (std::vector<Licences>{Licences::B, Licences::H, Licences::E, Licences::C}));

  auto* runner = scene->findPath("Map0/Pickup")->getComponent<MissionRunner>();
  ASSERT_EQ(runner->QuestList.size(), 2u);
  const Mission& q = runner->QuestList[0];
  EXPECT_EQ(q.QuestName, "Logs");
  EXPECT_EQ(q.Description, "Bring the logs");
  // A Ref<Transform> is written as the path of an object and yields the transform of that object.
  EXPECT_EQ(q.StartingPoint.get(), &scene->findPath("Map0/Start")->transform());
  EXPECT_EQ(q.Nodes.get(), &scene->findPath("Map0/Nodes")->transform());
  ASSERT_EQ(q.Targets.size(), 2u);
  EXPECT_EQ(q.Targets[1].get(), &scene->findPath("Map0/Nodes/W1")->transform());
  EXPECT_FLOAT_EQ(q.MassMultipler, 1.5f);
  EXPECT_EQ(q.StartingChat, "Hi");
  EXPECT_EQ(q.FinalChat, "Bye");
  EXPECT_TRUE(q.StartWithSnow);
  EXPECT_FALSE(q.EndWithSnow);
  EXPECT_EQ(q._StormType, StormType::Storm);
  EXPECT_EQ(q.ObjectBeforeStart.get(), scene->findPath("Map0/Crate"));
  EXPECT_EQ(q.LicenceType, Licences::H);
  EXPECT_FALSE(q.Ambulence);
  EXPECT_EQ(q.Price, 250);
  // The second mission shows that elements are filled independently: its values differ from those
  // of the first in the same list.
  EXPECT_TRUE(runner->QuestList[1].Ambulence);
  EXPECT_EQ(runner->QuestList[1].LicenceType, Licences::C);
}

TEST_F(RecordsTest, FieldsReadByPathIntoRecordsAndLists) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Garage");
  // Held as Component references, so the reads below go through the runtime type and its declared
  // fields, not through the C++ members.
  Component& catalogue = *scene->findPath("Engine")->getComponent<Catalogue>();
  Component& runner = *scene->findPath("Map0/Pickup")->getComponent<MissionRunner>();
  // Splits at the first dot: "Vehicles.0._key" gives the field "Vehicles" and the part "0._key".
  // Without a dot, find returns npos, name is the whole path and part stays empty. The two
  // fallback texts keep an undeclared field apart from a declared one whose part leads nowhere.
  auto read = [](Component& c, const std::string& path) {
    std::string name = path.substr(0, path.find('.'));
    std::string part = name.size() < path.size() ? path.substr(name.size() + 1) : "";
    const FieldInfo* f = c.type().field(name);
    return f ? readFieldText(c, *f, part).value_or("(none)") : "(no field)";
  };
  struct Case {
    Component* c;
    const char* path;
    const char* expected;
  };
  // A list reads as its length, with or without ".length", so the empty Prices.1 gives "0". A
  // component reference prints as path and class, an object or transform as its path alone. Index
  // 2 of two vehicles, an undeclared key and a part below a plain number all give "(none)". The
  // whole Featured record prints its defaults too, in declared order, with nothing after the colon
  // for an empty string.
  for (const Case& k : std::vector<Case>{
           {&catalogue, "Vehicles", "2"},
           {&catalogue, "Vehicles.length", "2"},
           {&catalogue, "Vehicles.0._key", "Car0"},
           {&catalogue, "Vehicles.1.Licence", "E"},
           {&catalogue, "Vehicles.1.Truck", "Trucks/Tipper"},
           {&catalogue, "Vehicles.1.Picture", "Tipper"},
           {&catalogue, "Vehicles.1.Badge", "Trucks/Tipper:Target"},
           {&catalogue, "Vehicles.2._key", "(none)"},
           {&catalogue, "Vehicles.0.Nope", "(none)"},
           {&catalogue, "Runners.0.length", "2"},
           {&catalogue, "Runners.1.0", "Map1/Pickup:MissionRunner"},
           {&catalogue, "Runners.1.1", "null"},
           {&catalogue, "Prices.0.2", "250"},
           {&catalogue, "Prices.1", "0"},
           {&catalogue, "Classes.1", "H"},
           {&catalogue, "Featured._key", "Car1"},
           {&catalogue, "Featured",
            "{Name: Tipper, engineInfo: , _key: Car1, price: 0, LicenceReq: false, Licence: B, Truck: Trucks/Tipper, "
            "Picture: null, Badge: null}"},
           {&runner, "QuestList.1.Price", "400"},
           {&runner, "QuestList.0.Targets.1", "Map0/Nodes/W1"},
           {&runner, "QuestList.0._StormType", "Storm"},
           {&runner, "QuestList.0.MassMultipler", "1.5"},
           {&runner, "QuestList.0.Price.x", "(none)"},
       })
    EXPECT_EQ(read(*k.c, k.path), k.expected) << k.path;
}

struct BadRecord {
  const char* name;
  // Must match kGarage character for character, spaces included. Each one used below stands there
  // once, so an edit touches one place.
  const char* from;  // replaced in the garage scene
  const char* to;
  std::string expected;
};

// Inherits the intact pack from RecordsTest; the test body then overwrites just the scene file.
class RecordErrorTest : public RecordsTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(RecordErrorTest, NamesTheElement) {
  write("garage/scenes/Garage.json", replaced(kGarage, GetParam().from, GetParam().to));
  expectOnlyError("garage/scenes/Garage.json: " + GetParam().expected);
}

// Indexes in the messages count from 0: the mission with price 400 is the second, so it is
// QuestList[1], and 7.5 is the first number of the third list, so Prices[2][0]. For a broken path
// the message also names the last part that was found, such as "Map0/Nodes" when W2 is missing.
// "Trucks" in ListOfListsElement does exist but has no MissionRunner, which gives a different
// message from a missing object.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordErrorTest,
    ::testing::Values(
        BadRecord{"PlainValueInRecord", R"("Price": 400)", R"("Price": "lots")",
                  "Map0/Pickup: MissionRunner.QuestList[1].Price: expected a whole number, got \"lots\""},
        BadRecord{"UnknownRecordKey", R"("Ambulence": true)", R"("Ambulance": true)",
                  "Map0/Pickup: MissionRunner.QuestList[1].Ambulance: unknown key (did you mean \"Ambulence\"?)"},
        BadRecord{"RecordNotAnObject", R"("Featured": {"Name": "Tipper", "_key": "Car1", "Truck": "Trucks/Tipper"})",
                  R"("Featured": "Tipper")",
                  "Engine: Catalogue.Featured: expected a CarsInMenu record {...}, got \"Tipper\""},
        BadRecord{
            "ReferenceInRecord", R"("Truck": "Trucks/Pickup")", R"("Truck": "Trucks/Van")",
            "Engine: Catalogue.Vehicles[0].Truck: no object at \"Trucks/Van\" (no child \"Van\" under \"Trucks\")"},
        BadRecord{
            "ReferenceInListInRecord", R"("Map0/Nodes/W1")", R"("Map0/Nodes/W2")",
            "Map0/Pickup: MissionRunner.QuestList[0].Targets[1]: no object at \"Map0/Nodes/W2\" (no child \"W2\" under "
            "\"Map0/Nodes\")"},
        BadRecord{"EnumInRecord", R"("_StormType": "Storm")", R"("_StormType": "Hail")",
                  "Map0/Pickup: MissionRunner.QuestList[0]._StormType: unknown value \"Hail\" (one of Snow, Storm)"},
        BadRecord{"ListOfListsElement", R"(["Map1/Pickup", null])", R"(["Map1/Pickup", "Trucks"])",
                  "Engine: Catalogue.Runners[1][1]: \"Trucks\" has no MissionRunner"},
        BadRecord{"InnerNotAList", R"([[0, 100, 250], [], [7]])", R"([[0, 100, 250], 5, [7]])",
                  "Engine: Catalogue.Prices[1]: expected an array, got 5"},
        BadRecord{"IntInInnerList", R"([[0, 100, 250], [], [7]])", R"([[0, 100, 250], [], [7.5]])",
                  "Engine: Catalogue.Prices[2][0]: expected a whole number, got 7.5"}),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace snow::test
