// A content version that passed the whole check is not checked whole again; any change, or a
// record that does not match, means the whole check. A version not checked before is checked
// scene by scene: a scene that fails is refused when asked for, and nothing is recorded until
// every scene passed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "platform/content/content_cache.h"
#include "platform/content/scene_check.h"
#include "platform/engine.h"
#include "platform/scene_manager.h"
#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

const Files kPack = {
    {"garage/pack.json", R"({"name": "garage", "scenes": {"Main": "scenes/Main.json", "Map": "scenes/Map.json"}})"},
    {"garage/scenes/Main.json", R"({"objects": [{"name": "A", "components": [{"type": "Target", "hits": 3}]}]})"},
    {"garage/scenes/Map.json", R"({"objects": [{"name": "B", "components": [{"type": "Target", "hits": 4}]}]})"},
};

void writeTo(const std::filesystem::path& d, const std::string& rel, const std::string& text) {
  std::filesystem::create_directories((d / rel).parent_path());
  std::ofstream(d / rel, std::ios::binary) << text;
}

class CheckCacheTest : public ContentFixture {
 protected:
  std::unique_ptr<ContentPack> loadCached(RestOfCheck rest = RestOfCheck::AsAsked) {
    errors.clear();
    return loadContentPack(dir / "garage", engine->registry(), &shared, errors, checks.path(), rest);
  }
  /// Loads the pack and checks it whole, as a first session that ran long enough does.
  void checkWhole() {
    auto pack = loadCached();
    ASSERT_TRUE(pack) << errorText();
    ASSERT_TRUE(checkWhole(*pack));
  }
  /// Every scene's whole check, the classes' checks included, as the game runs them.
  bool checkWhole(const ContentPack& pack) { return SceneCheck(*engine, {{"garage", &pack}}).runAll(pack); }
  bool recorded() const { return std::filesystem::exists(checks.path() / "garage.checked"); }
  int hitsIn(const ContentPack& pack, const std::string& scene, const std::string& object) {
    auto s = build(pack, scene);
    SceneObject* o = s->findPath(object);
    return o ? o->getComponent<Target>()->hits : -1;
  }
  TempDir checks;  // outside the content folder, as the data folder is
};

TEST_F(CheckCacheTest, SecondLoadOfTheSameContentDefersScenesAndBuildsTheSame) {
  write(kPack);
  auto first = loadCached();
  ASSERT_TRUE(first) << errorText();
  EXPECT_FALSE(first->checkedEarlier());
  EXPECT_TRUE(checkWhole(*first));
  auto second = loadCached();
  ASSERT_TRUE(second) << errorText();
  EXPECT_TRUE(second->checkedEarlier());
  EXPECT_EQ(second->sceneNames(), first->sceneNames());
  EXPECT_EQ(hitsIn(*second, "Main", "A"), 3);
  // A file changed on disk after start-up is not what a deferred scene is built from.
  write("garage/scenes/Map.json", "not json");
  EXPECT_EQ(hitsIn(*second, "Map", "B"), 4);
  auto third = loadCached();
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->checkedEarlier());
  EXPECT_FALSE(third->sceneErrors("Map").empty());
}

TEST_F(CheckCacheTest, AnyChangeOrBadRecordMeansTheWholeCheck) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& content, const std::filesystem::path& checks)> change;
    bool passes;  // the whole check after the change
  };
  const Case cases[] = {
      {"an error in a scene not asked for",
       []([[maybe_unused]] const std::filesystem::path& d, [[maybe_unused]] const std::filesystem::path& k) {
         writeTo(d, "garage/scenes/Map.json", R"({"objects": [{"name": 1}]})");
       },
       false},
      {"a file added beside the scenes",
       []([[maybe_unused]] const std::filesystem::path& d, [[maybe_unused]] const std::filesystem::path& k) {
         writeTo(d, "garage/notes.txt", "x");
       },
       true},
      {"another pack of the content changed",
       []([[maybe_unused]] const std::filesystem::path& d, [[maybe_unused]] const std::filesystem::path& k) {
         writeTo(d, "app/assets.json", "{}");
       },
       true},
      {"a garbled record",
       []([[maybe_unused]] const std::filesystem::path& d, [[maybe_unused]] const std::filesystem::path& k) {
         writeTo(k, "garage.checked", "0123\n");
       },
       true},
      {"no record",
       []([[maybe_unused]] const std::filesystem::path& d, [[maybe_unused]] const std::filesystem::path& k) {
         std::filesystem::remove(k / "garage.checked");
       },
       true},
      {"a record folder that cannot be written",
       []([[maybe_unused]] const std::filesystem::path& d, [[maybe_unused]] const std::filesystem::path& k) {
         std::filesystem::remove(k / "garage.checked");
         std::filesystem::create_directory(k / "garage.checked");
       },
       true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(checks.path() / "garage.checked");
    write(kPack);
    checkWhole();
    c.change(dir, checks.path());
    auto pack = loadCached();
    ASSERT_TRUE(pack) << c.what << "\n" << errorText();
    EXPECT_FALSE(pack->checkedEarlier()) << c.what;
    EXPECT_EQ(checkWhole(*pack), c.passes) << c.what;
  }
}

TEST_F(CheckCacheTest, EveryOneByteChangeOrMoveBetweenFilesGivesAnotherVersion) {
  // Long enough for whole words and a tail; each byte in turn changed, then two files' texts
  // split differently.
  const std::string text = R"({"objects": [{"name": "A", "hits": 3}]})";
  write(kPack);
  auto version = [&] { return content::contentVersion(dir / "garage", engine->registry()).hash; };
  writeTo(dir, "garage/notes.txt", text);
  const std::string original = version();
  std::set<std::string> seen{original};
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string changed = text;
    changed[i] = static_cast<char>(changed[i] ^ 0x20);
    writeTo(dir, "garage/notes.txt", changed);
    EXPECT_TRUE(seen.insert(version()).second) << "byte " << i;
  }
  writeTo(dir, "garage/notes.txt", text.substr(1));
  writeTo(dir, "garage/other.txt", text.substr(0, 1));
  EXPECT_TRUE(seen.insert(version()).second);
  std::filesystem::remove(dir / "garage/other.txt");
  writeTo(dir, "garage/notes.txt", text);
  EXPECT_EQ(version(), original);
}

const char* kBadMap = R"({"objects": [{"name": "B", "components": [{"type": "Target", "hits": "x"}]}]})";

TEST_F(CheckCacheTest, ASceneThatFailsIsRefusedBeforeItRunsColdAndAfterAChange) {
  // A value the compile refuses, and one only the class's own check refuses (as check-content does).
  const std::pair<const char*, const char*> bad[] = {
      {kBadMap, "  garage/scenes/Map.json: B: Target.hits: expected a whole number"},
      {R"({"objects": [{"name": "B", "components": [{"type": "Rigidbody", "mass": 0}]}]})",
       "  garage/scenes/Map.json: B: Rigidbody.mass: mass 0 must be more than 0 kg"}};
  for (const auto& [map, error] : bad)
    for (bool checkedBefore : {false, true}) {
      SCOPED_TRACE(std::string(checkedBefore ? "warm, the file changed since: " : "cold: ") + error);
      std::filesystem::remove_all(checks.path() / "garage.checked");
      write(kPack);
      if (checkedBefore) checkWhole();
      write("garage/scenes/Map.json", map);
      std::shared_ptr<ContentPack> pack = loadCached(RestOfCheck::Background);
      ASSERT_TRUE(pack) << errorText();
      EXPECT_FALSE(pack->checkedEarlier());
      SceneManager& scenes = engine->scenes();
      scenes.addPack(pack);
      ASSERT_TRUE(scenes.loadNow("Main"));
      EXPECT_FALSE(scenes.loadNow("Map"));
      EXPECT_FALSE(scenes.loadAsync("Map"));
      scenes.load("Map");
      runFrames(1);
      EXPECT_EQ(engine->scene().name(), "Main");
      EXPECT_TRUE(logHas("Scene 'Map' cannot be loaded: its content is invalid (1 error):"));
      EXPECT_TRUE(logHas(error));
      EXPECT_FALSE(checkWhole(*pack));
      EXPECT_FALSE(loadCached()->checkedEarlier());
      // The engine holds the last reference, so the pack goes before the classes it was read with.
      pack.reset();
      restartEngine();
    }
}

TEST_F(CheckCacheTest, AFileSeveralScenesIncludeFailsEachWhicheverIsAskedFirst) {
  const Files pack = {
      {"garage/pack.json", R"({"name": "garage", "scenes": {"Main": "scenes/Main.json", "Map": "scenes/Map.json"}})"},
      {"garage/scenes/Main.json", R"({"objects": [{"include": "shared/part.json"}]})"},
      {"garage/scenes/Map.json", R"({"objects": [{"name": "B"}, {"include": "shared/part.json"}]})"},
      {"garage/shared/part.json", R"({"name": "Part", "name": "Again", )"},
  };
  for (const char* first : {"Main", "Map"}) {
    SCOPED_TRACE(first);
    std::filesystem::remove_all(dir);
    write(pack);
    auto loaded = loadCached();
    ASSERT_TRUE(loaded) << errorText();
    const std::string other = std::string(first) == "Main" ? "Map" : "Main";
    for (const std::string& scene : {std::string(first), other}) {
      std::string text;
      for (const ContentError& e : loaded->sceneErrors(scene)) text += e.text() + "\n";
      EXPECT_NE(text.find("garage/shared/part.json: line 1, column"), std::string::npos) << scene << ":\n" << text;
    }
  }
}

TEST_F(CheckCacheTest, OnlyAVersionWhoseEveryScenePassedIsRecorded) {
  write(kPack);
  {
    // A first start cut short after its first scene.
    auto pack = loadCached();
    ASSERT_TRUE(pack) << errorText();
    EXPECT_EQ(hitsIn(*pack, "Main", "A"), 3);
  }
  EXPECT_FALSE(recorded());
  EXPECT_FALSE(loadCached()->checkedEarlier());
  {
    // However far the background check got before the end, an invalid scene is never recorded.
    write("garage/scenes/Map.json", kBadMap);
    auto pack = loadCached(RestOfCheck::Background);
    ASSERT_TRUE(pack) << errorText();
    EXPECT_EQ(hitsIn(*pack, "Main", "A"), 3);
  }
  EXPECT_FALSE(recorded());
  {
    // The check finishing on two threads at once records once.
    write(kPack);
    auto pack = loadCached(RestOfCheck::Background);
    ASSERT_TRUE(pack) << errorText();
    EXPECT_TRUE(checkWhole(*pack));
    EXPECT_EQ(hitsIn(*pack, "Map", "B"), 4);
  }
  EXPECT_TRUE(loadCached()->checkedEarlier());
  {
    // Left alone, the background check compiles every scene, however long a busy machine takes;
    // that is not the whole check: the classes' checks of the scenes not asked for run at the
    // next scene asked for, and then it records.
    std::filesystem::remove(checks.path() / "garage.checked");
    std::shared_ptr<ContentPack> pack = loadCached(RestOfCheck::Background);
    ASSERT_TRUE(pack) << errorText();
    pack->waitForRestOfCheck();
    EXPECT_FALSE(recorded());
    EXPECT_EQ(pack->scenesAwaitingClassChecks(), (std::vector<std::string>{"Main", "Map"}));
    engine->scenes().addPack(pack);
    ASSERT_TRUE(engine->scenes().loadNow("Main"));
    EXPECT_TRUE(pack->scenesAwaitingClassChecks().empty());
    EXPECT_TRUE(recorded());
    pack.reset();
    restartEngine();
  }
}

}  // namespace
}  // namespace snow::test
