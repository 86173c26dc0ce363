// The content check rejects garage set-ups the garage cannot work with, naming file, object and field.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

/// The game's own content, copied so that each case can break one thing in it.
class GarageContentTest : public ::testing::Test {
 protected:
  // Each case calls this again after deleting the copy. The deletion has to come first, because a
  // recursive copy without an overwrite option fails on files that already exist.
  void SetUp() override {
    std::filesystem::copy(SNOWHAUL_CONTENT_DIR, dir.path() / "content", std::filesystem::copy_options::recursive);
  }
  std::filesystem::path file(const std::string& rel) { return dir.path() / "content" / "garage" / rel; }
  // Only the first occurrence of `from` changes, so a case must choose text whose first match is
  // the one it means. A missing text fails the test instead of leaving the content unbroken
  // unnoticed. The assertion returns from this helper only, so the calling case still runs on.
  void replace(const std::string& rel, const std::string& from, const std::string& to) {
    std::ifstream in(file(rel));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << rel << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(file(rel)) << text;
  }
  /// Takes out the list entry (an object four spaces in, as the generators write) that holds
  /// `inside`, with the comma before it.
  void removeEntry(const std::string& rel, const std::string& inside) {
    std::ifstream in(file(rel));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const auto at = text.find(inside);
    ASSERT_NE(at, std::string::npos) << rel << ": " << inside;
    // The search goes backwards from `inside` to the comma that leads its entry. The first entry
    // of a list has no such comma, so it can't be taken out this way.
    const auto begin = text.rfind(",\n    {", at);
    const auto end = text.find("\n    }", at);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << rel << ": " << inside;
    // The end mark is six characters long: a newline, four spaces and the brace. Erasing up to end
    // + 6 therefore removes the brace too, and what followed the entry now follows the one before
    // it, keeping the list well formed.
    text.erase(begin, end + 6 - begin);
    std::ofstream(file(rel)) << text;
  }
  // Returns the report and leaves the result code in `status`, so call it before reading `status`,
  // which is -1 until then. Each call makes a new engine, so no scene or registry carries over
  // from one case to the next.
  std::string check() {
    EngineConfig cfg;
    cfg.echoLog = false;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    std::ostringstream out;
    status = checkContent(dir.path() / "content", engine.registry(), out, &engine);
    return out.str();
  }
  TempDir dir;
  int status = -1;
};

// The baseline for the broken cases: since the unedited copy gives 0, a status of 1 there comes
// from the one edit made.
TEST_F(GarageContentTest, TheGamesOwnContentPasses) {
  std::string out = check();
  EXPECT_EQ(status, 0) << out;
}

TEST_F(GarageContentTest, BrokenCataloguesAreNamed) {
  struct Case {
    const char* what;
    std::string rel, from, to;
    const char* expected;
  };
  // The edited file and the file named in the message often differ: a wrong key in the shared
  // vehicle catalogue is reported at the GarageEngine object of Garage.json.
  const Case cases[] = {
      {"two vehicles with one key", "shared/catalogue/vehicles.json", "\"OWN_ROADTRAIN\"", "\"OWN_PICKUP\"",
       "garage/scenes/Garage.json: GarageEngine: GarageEngine.Vehicles.1._key: ownership key \"OWN_PICKUP\" is also "
       "Vehicles.0._key's"},
      {"a vehicle key that is a saved key", "shared/catalogue/vehicles.json", "\"OWN_HAULER\"", "\"C1M2\"",
       "GarageEngine.Vehicles.2._key: ownership key \"C1M2\" is the saved key \"C<vehicle>M<map>\""},
      {"licences out of order", "shared/catalogue/licences.json", "\"Type\": \"H\"", "\"Type\": \"E\"",
       "GarageEngine.LicenceLister.1.Type: licence E is listed at 1: the list must hold B, H, E, C in that order"},
      {"mission sets that are not one per vehicle", "scenes/Uphill_Optimization.json", "\"Maps\": \"Missions\"",
       "\"Maps\": \"Ground\"",
       "garage/scenes/Uphill_Optimization.json: Spawner: CarSpawner.Maps: 8 mission sets for 7 vehicles"},
      {"a map without the last vehicle", "scenes/Uphill_Optimization.json",
       "\"include\": \"shared/vehicles/vehicle_6.json\"", "",
       "garage/scenes/Garage.json: GarageEngine: GarageEngine.Maps[1]: scene Uphill_Optimization (pack garage)'s "
       "spawner Spawner holds 6 vehicles for the catalogue's 7"},
      {"icons short of the mission states", "scenes/Garage.json", "\"MissionDone\",\n      \"MissionSelected\"",
       "\"MissionDone\"", "GarageEngine.Icons: holds 3 entries; the garage uses entries up to 3"},
      {"a pause menu that keys a map by another title", "shared/pause_layer.json", "\"Key\": \"UPHILL PASS\"",
       "\"Key\": \"UPHILL\"",
       "GarageEngine.MapLister.1: Canvas/PauseLayer (MenuEngine).Levels.1 keys map 1 as \"UPHILL\", but its title "
       "is \"UPHILL PASS\""},
      {"a pause menu whose maps are in another order", "shared/pause_layer.json",
       "\"Scene\": \"Level_0_lightmap_progress\"", "\"Scene\": \"Uphill_Optimization\"",
       "GarageEngine.MapLister.0: Canvas/PauseLayer (MenuEngine).Levels.0 is the scene \"Uphill_Optimization\", but "
       "map 0 plays Level_0_lightmap_progress"},
  };
  for (const Case& c : cases) {
    // Starting from a new copy keeps the edits apart; otherwise a later case would still report
    // the faults of the earlier ones.
    std::filesystem::remove_all(dir.path() / "content");
    SetUp();
    // No replacement: the entry holding `from` goes.
    if (!c.to.empty()) replace(c.rel, c.from, c.to);
    else removeEntry(c.rel, c.from);
    std::string out = check();
    EXPECT_EQ(status, 1) << c.what;
    // The expected text only has to occur somewhere in the report, so further messages caused by
    // the same edit do not fail the case.
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << "\n" << out;
  }
}

// The map scene plays its own copy of a list (the garage's stays as it is): each way the two
// can drift apart is named, with the garage's file, object and list entry.
TEST_F(GarageContentTest, AMapsListThatDiffersFromTheGaragesIsNamed) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* expected;
  };
  const std::string at =
      "garage/scenes/Garage.json: GarageEngine: GarageEngine.Maps[1].Car[2]: MissionCatalogue/Map1/Vehicle2Missions ";
  // The price case puts a 1 in front of the first price, so 500 would become 1500; its expected
  // text stops before the number and so holds for whatever price the list has. The length case
  // adds an entry at the front, which makes 17 missions against the garage's 16.
  const Case cases[] = {
      {"a price", "\"Price\": ", "\"Price\": 1", "QuestList[0].Price is \""},
      {"a licence", "\"LicenceType\": \"B\"", "\"LicenceType\": \"C\"", "QuestList[0].LicenceType is \"B\", but \"C\""},
      {"a name (or the order)", "\"HAULER 6X6 Mission 2\"", "\"HAULER 6X6 Mission 3\"",
       "QuestList[1].QuestName is \"HAULER 6X6 Mission 2\", but \"HAULER 6X6 Mission 3\" in scene Uphill_Optimization "
       "(pack garage) (Missions/Vehicle2Missions)"},
      {"the length", "\"QuestList\": [", "\"QuestList\": [{\"QuestName\": \"EXTRA\"}, ",
       "lists 16 missions, Missions/Vehicle2Missions in scene Uphill_Optimization (pack garage) 17"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path() / "content");
    SetUp();
    // The edit goes into a second file, and only the map scene is pointed at it. Changing
    // map1_vehicle2.json itself would alter the garage's list as well, and the two would still
    // agree.
    std::filesystem::copy_file(file("shared/missions/map1_vehicle2.json"), file("shared/missions/edited.json"));
    replace("shared/missions/edited.json", c.from, c.to);
    replace("scenes/Uphill_Optimization.json", "shared/missions/map1_vehicle2.json", "shared/missions/edited.json");
    std::string out = check();
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(out.find(at + c.expected), std::string::npos) << c.what << "\n" << out;
  }
}

}  // namespace
}  // namespace snow::test
