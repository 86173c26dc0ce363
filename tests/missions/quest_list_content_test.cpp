// A mission list as content writes it, read through QuestManger's own declaration: every field
// of a mission lands where the game reads it and reads back by path, and a wrong value is named
// down to its element. A field renamed or dropped in the declaration fails here.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "missions/QuestManger.h"
#include "platform/content/content_pack.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Holds a small content pack as text and puts it through the real loader, so no files on disk are
// needed. The first test loads the pack, builds its scene and compares each mission twice, once
// through the C++ fields and once through text paths. The second swaps one fragment of the same
// mission text at a time, expects the load to fail and compares the single error, without building
// a scene. Both therefore depend on the exact wording of the shared mission text.
const char* kPack = R"({"name": "garage", "scenes": {"Missions": "scenes/Missions.json"}})";
// No GameEngine, so the level's own checks (waypoints on the ground) stay out of it.
const std::string kMissions = R"({"objects": [
  {"name": "Start"}, {"name": "Nodes", "children": [{"name": "W0"}, {"name": "W1"}]}, {"name": "Crate"},
  {"name": "Runner", "components": [{"type": "QuestManger", "VehicleName": "SNOW PICKUP", "QuestList": [
    {"QuestName": "Logs", "Description": "Bring the logs", "StartingPoint": "Start", "Nodes": "Nodes",
     "Targets": ["Nodes/W0", "Nodes/W1"], "MassMultipler": 1.5, "StartingChat": "Hi", "FinalChat": "Bye",
     "StartWithSnow": true, "EndWithSnow": false, "_StormType": "Storm", "ObjectBeforeStart": "Crate",
     "LicenceType": "H", "Ambulence": false, "Price": 250},
    {"QuestName": "Doctor", "StartingPoint": "Start", "Ambulence": true, "Price": 400, "LicenceType": "C"}]}]}]})";

class QuestListContentTest : public EngineFixture {
 protected:
  // Components in the content are named by type, so the game's own types must be registered before
  // a pack that mentions QuestManger can load.
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }

  // Returns null when the content is rejected and leaves the reasons in errors. The list is
  // cleared first, so a test that loads repeatedly sees only the latest load's errors.
  std::unique_ptr<ContentPack> load(const std::string& missions) {
    errors.clear();
    return loadContentPackFromTexts({{"pack.json", kPack}, {"scenes/Missions.json", missions}}, engine->registry(),
                                    nullptr, errors);
  }
  // The caller must keep the returned scene for as long as it uses objects or components found in
  // it.
  std::unique_ptr<Scene> build(const ContentPack& pack) {
    auto s = std::make_unique<Scene>(*engine, "Missions", 0);
    auto b = pack.build("Missions", *s);
    // The build advances in steps until step reports that it is done; the cap of 100 keeps a build
    // that does not finish from hanging the test.
    for (int i = 0; i < 100 && !b->step(1000); ++i) {
    }
    return s;
  }
  std::string errorText() const {
    std::string out;
    for (const ContentError& e : errors) out += e.text() + "\n";
    return out;
  }

  std::vector<ContentError> errors;
};

TEST_F(QuestListContentTest, EveryFieldOfAMissionLandsWhereTheGameReadsItAndReadsBackByPath) {
  auto pack = load(kMissions);
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack);
  auto* runner = scene->findPath("Runner")->getComponent<QuestManger>();
  ASSERT_TRUE(runner);
  EXPECT_EQ(runner->VehicleName, "SNOW PICKUP");
  // Stops the test on a wrong count, since both missions are indexed below.
  ASSERT_EQ(runner->QuestList.size(), 2u);
  const QuestManger::Quests& q = runner->QuestList[0];
  EXPECT_EQ(q.QuestName, "Logs");
  EXPECT_EQ(q.Description, "Bring the logs");
  // References are compared by address. StartingPoint, Nodes and Targets resolve to transforms,
  // while ObjectBeforeStart resolves to the scene object itself.
  EXPECT_EQ(q.StartingPoint.get(), &scene->findPath("Start")->transform());
  EXPECT_EQ(q.Nodes.get(), &scene->findPath("Nodes")->transform());
  ASSERT_EQ(q.Targets.size(), 2u);
  EXPECT_EQ(q.Targets[1].get(), &scene->findPath("Nodes/W1")->transform());
  EXPECT_FLOAT_EQ(q.MassMultipler, 1.5f);
  EXPECT_EQ(q.StartingChat, "Hi");
  EXPECT_EQ(q.FinalChat, "Bye");
  EXPECT_TRUE(q.StartWithSnow);
  EXPECT_FALSE(q.EndWithSnow);
  EXPECT_EQ(q._StormType, StormType::Storm);
  EXPECT_EQ(q.ObjectBeforeStart.get(), scene->findPath("Crate"));
  EXPECT_EQ(q.LicenceType, Licences::H);
  EXPECT_FALSE(q.Ambulence);
  EXPECT_EQ(q.Price, 250);
  // What content leaves out keeps the game's defaults.
  const QuestManger::Quests& doctor = runner->QuestList[1];
  EXPECT_TRUE(doctor.Ambulence);
  EXPECT_EQ(doctor.LicenceType, Licences::C);
  // The second mission leaves out MassMultipler and Nodes, so the multiplier stays at 1 and the
  // reference stays empty.
  EXPECT_FLOAT_EQ(doctor.MassMultipler, 1);
  EXPECT_FALSE(doctor.Nodes);

  // The paths scripts' expect and print use.
  auto read = [&](const std::string& path) {
    std::string name = path.substr(0, path.find('.'));
    // Splits at the first dot: "QuestList.0.Price" gives the field "QuestList" and the part
    // "0.Price". A path without a dot is all name, and the size check then avoids a substr start
    // past the end, which would throw.
    std::string part = name.size() < path.size() ? path.substr(name.size() + 1) : "";
    const FieldInfo* f = runner->type().field(name);
    // Tells two failures apart: a name the type does not declare, and a declared field with
    // nothing at that part, such as index 2 in a list of two.
    return f ? readFieldText(*runner, *f, part).value_or("(none)") : "(no field)";
  };
  // A list read as a whole gives its element count, and a reference gives the path of its object
  // in the scene.
  const std::map<std::string, std::string> paths = {
      {"QuestList", "2"},
      {"QuestList.0.QuestName", "Logs"},
      {"QuestList.0.Targets.1", "Nodes/W1"},
      {"QuestList.0._StormType", "Storm"},
      {"QuestList.0.MassMultipler", "1.5"},
      {"QuestList.0.ObjectBeforeStart", "Crate"},
      {"QuestList.1.LicenceType", "C"},
      {"QuestList.1.Ambulence", "true"},
      {"QuestList.1.Price", "400"},
      {"QuestList.2.Price", "(none)"},
  };
  for (const auto& [path, expected] : paths) EXPECT_EQ(read(path), expected) << path;
}

TEST_F(QuestListContentTest, AWrongValueInAMissionIsNamedDownToItsElement) {
  struct Case {
    const char* from;  // replaced in the mission list
    const char* to;
    const char* expected;
  };
  // The common start of each message; the expected texts carry on from the element's index.
  const std::string at = "memory/scenes/Missions.json: Runner: QuestManger.QuestList";
  const Case cases[] = {
      {R"("Price": 400)", R"("Price": "lots")", "[1].Price: expected a whole number, got \"lots\""},
      {R"("Ambulence": true)", R"("Ambulance": true)", "[1].Ambulance: unknown key (did you mean \"Ambulence\"?)"},
      {R"("_StormType": "Storm")", R"("_StormType": "Hail")",
       "[0]._StormType: unknown value \"Hail\" (one of Snow, Storm)"},
      {R"("LicenceType": "C")", R"("LicenceType": "D")", "[1].LicenceType: unknown value \"D\" (one of B, H, E, C)"},
      {R"("MassMultipler": 1.5)", R"("MassMultipler": -1)", "[0].MassMultipler: -1 is below the minimum, 0"},
      {R"("Price": 250)", R"("Price": -5)", "[0].Price: -5 is below the minimum, 0"},
      {R"("Nodes/W1"])", R"("Nodes/W2"])",
       "[0].Targets[1]: no object at \"Nodes/W2\" (no child \"W2\" under \"Nodes\")"},
  };
  for (const Case& c : cases) {
    // Each case edits a fresh copy, so exactly one value is wrong at a time.
    std::string missions = kMissions;
    std::size_t where = missions.find(c.from);
    // Stops if the fragment is no longer in the mission text; without this check, replace would
    // throw on a position of npos.
    ASSERT_NE(where, std::string::npos) << c.from;
    missions.replace(where, std::string_view(c.from).size(), c.to);
    EXPECT_FALSE(load(missions)) << c.to;
    // One wrong value must give one error, with no follow-up errors from the same mistake; this
    // also guards the index below.
    ASSERT_EQ(errors.size(), 1u) << c.to << "\n" << errorText();
    EXPECT_EQ(errors[0].text(), at + c.expected);
  }
}

}  // namespace
}  // namespace snow::test
