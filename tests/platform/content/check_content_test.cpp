/*
 * Runs checkContent over a small content folder with two packs and compares its result and printed
 * report. SetUp writes content that passes; the tests after the first spoil one part of it, call
 * check() and expect 1 and the error text. The garage uses a sound defined in the app pack, so the
 * two packs cannot be judged apart.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/content/check_content.h"
#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

class CheckContentTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    // The garage names a sound that only the app pack holds.
    write({{"app/pack.json",
            R"({"name": "app", "buildOrder": ["Startup", "Garage"], "scenes": {"Startup": "scenes/Startup.json"},
                                 "assets": ["assets.json"]})"},
           {"app/assets.json", R"({"audioClips": {"Horn": {"file": "horn.ogg"}}})"},
           {"app/scenes/Startup.json", R"({"objects": [{"name": "Boot"}]})"},
           {"garage/pack.json",
            R"({"name": "garage", "scenes": {"Garage": "scenes/Garage.json", "Map": "scenes/Map.json"}})"},
           {"garage/scenes/Garage.json",
            R"({"objects": [{"name": "Truck", "components": [{"type": "Probe", "sound": "Horn"}]}]})"},
           {"garage/scenes/Map.json", R"({"objects": []})"},
           {"notes/readme.txt", "not a pack"}});
  }
  int check() {
    // Drops the previous report, so a test may call check() more than once.
    out.str("");
    return checkContent(dir, engine->registry(), out);
  }
  std::ostringstream out;
};

TEST_F(CheckContentTest, CleanContentSaysSo) {
  EXPECT_EQ(check(), 0);
  // notes/ holds no pack.json and is not counted; the three scenes are Startup, Garage and Map.
  EXPECT_EQ(out.str(), "content OK: 2 packs, 3 scenes\n");
}

TEST_F(CheckContentTest, ListsEveryErrorThenTheCount) {
  write("garage/scenes/Map.json", R"({"objects": [{"name": "X", "layer": -1}, {"name": "Y", "tags": ""}]})");
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(out.str(),
            "garage/scenes/Map.json: X: layer: -1 is out of range (0 to 31)\n"
            "garage/scenes/Map.json: Y: tags: unknown key (did you mean \"tag\"?)\n"
            "2 errors\n");
}

TEST_F(CheckContentTest, BrokenAppPackStillLendsItsAssets) {
  // The exact text below also shows that Horn is still found: otherwise the garage's Probe.sound
  // would add a second error.
  write("app/scenes/Startup.json", R"({"objects": [{"name": "Boot", "components": [{"type": "Bogus"}]}]})");
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(out.str(), "app/scenes/Startup.json: Boot: Bogus: unknown component type\n1 error\n");
}

TEST_F(CheckContentTest, SceneNameInTwoPacksIsAnError) {
  write("garage/pack.json", R"({"name": "garage", "scenes": {"Startup": "scenes/Map.json"}})");
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(out.str(), "garage/pack.json: scenes.Startup: scene \"Startup\" is also in the pack in app/\n1 error\n");
}

TEST_F(CheckContentTest, MissingAppPackIsReported) {
  std::filesystem::remove_all(dir / "app");
  EXPECT_EQ(check(), 1);
  // Looks for one line, not the whole report, as the garage's Horn has lost its pack too.
  EXPECT_NE(out.str().find("app/pack.json: file not found\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace snow::test
