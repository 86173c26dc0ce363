// A content version that passed the whole check is not checked whole again; any change, or a
// record that does not match, means the whole check.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/content/content_cache.h"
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
  std::unique_ptr<ContentPack> loadCached() {
    errors.clear();
    return loadContentPack(dir / "garage", engine->registry(), &shared, errors, checks.path());
  }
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
  auto second = loadCached();
  ASSERT_TRUE(second) << errorText();
  EXPECT_TRUE(second->checkedEarlier());
  EXPECT_EQ(second->sceneNames(), first->sceneNames());
  EXPECT_EQ(hitsIn(*second, "Main", "A"), 3);
  // A file changed on disk after start-up is not what a deferred scene is built from.
  write("garage/scenes/Map.json", "not json");
  EXPECT_EQ(hitsIn(*second, "Map", "B"), 4);
  EXPECT_FALSE(loadCached());
}

TEST_F(CheckCacheTest, AnyChangeOrBadRecordMeansTheWholeCheck) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& content, const std::filesystem::path& checks)> change;
    bool loads;  // after the change; when it loads, it was checked whole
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
    ASSERT_TRUE(loadCached()) << errorText();
    c.change(dir, checks.path());
    auto pack = loadCached();
    EXPECT_EQ(pack != nullptr, c.loads) << c.what << "\n" << errorText();
    if (pack) {
      EXPECT_FALSE(pack->checkedEarlier()) << c.what;
    }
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

TEST_F(CheckCacheTest, InvalidContentIsNeverRecorded) {
  write(kPack);
  write("garage/scenes/Map.json", R"({"objects": [{"name": "B", "components": [{"type": "Target", "hits": "x"}]}]})");
  EXPECT_FALSE(loadCached());
  EXPECT_FALSE(loadCached());
  EXPECT_EQ(errors.size(), 1u) << errorText();
  EXPECT_FALSE(std::filesystem::exists(checks.path() / "garage.checked"));
}

}  // namespace
}  // namespace snow::test
