// A spawner with nothing to spawn is refused by the content check and, built anyway, stays up.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/DriveTestSpawner.h"

namespace snow::test {
namespace {

// The base fixture's hook registers nothing, so the game's components are added here; both the
// content check and the live scene use this engine's registry.
class DriveTestSpawnerTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
};

TEST_F(DriveTestSpawnerTest, EmptyOrUnsetVehicleListsAreRefusedByTheCheck) {
  TempDir content;
  auto write = [&](const std::string& rel, const std::string& text) {
    auto p = content.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
  write("garage/pack.json", R"({"name": "garage", "scenes": {"Yard": "scenes/Yard.json"}, "assets": []})");
  struct Case {
    const char* list;
    const char* expected;
  };
  for (const Case& c : {Case{"[]", "Spawner: DriveTestSpawner.vehicles: must not be empty"},
                        Case{"[null]", "Spawner: DriveTestSpawner.vehicles[0]: required, but null"}}) {
    // Each round overwrites the same scene file, with the case's list pasted in as raw JSON:
    // "[null]" becomes a list with one entry that is null.
    write("garage/scenes/Yard.json", std::string(R"({"objects": [{"name": "Spawner", "components": [
        {"type": "DriveTestSpawner", "vehicles": )") +
                                         c.list + "}]}]}");
    // A new stream per round, so a message from the first case cannot satisfy the second.
    std::ostringstream out;
    EXPECT_EQ(checkContent(content.path(), engine->registry(), out, engine.get()), 1) << c.list;
    EXPECT_NE(out.str().find(c.expected), std::string::npos) << out.str();
  }
}

TEST_F(DriveTestSpawnerTest, BuiltWithoutVehiclesItLogsAndTheGameRuns) {
  // Round 0 leaves the list empty; round 1 gives it one entry that is never set. The two cases log
  // different messages, so both can be looked for once, after the loop.
  for (int unset = 0; unset < 2; ++unset) {
    // Off while it is set up, as a scene is built: it comes to life when switched on.
    SceneObject& o = scene().createObject(unset ? "Unset" : "Empty");
    o.setActive(false);
    auto& spawner = o.addComponent<DriveTestSpawner>();
    // Must come before the object is switched on, or the spawner would come to life with an empty
    // list in both rounds.
    if (unset) spawner.vehicles.resize(1);
    o.setActive(true);
    // A few frames with the spawner active, so a failure during updates would show here as well as
    // one at start.
    runFrames(3);
  }
  EXPECT_TRUE(logHas("DriveTest: the spawner lists no vehicles; nothing to drive"));
  EXPECT_TRUE(logHas("DriveTest: vehicle 0 of the spawner is not set; nothing to drive"));
}

}  // namespace
}  // namespace snow::test
