// The content check refuses content the game cannot start with, although each file is valid.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

// Replaces the first occurrence only. If the snippet is not found the assertion fails the test, so
// a case cannot quietly run on unchanged content after the game's files were edited. The assertion
// returns from this helper alone; the calling case still goes on.
void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  s.replace(at, from.size(), to);
  // Opening for writing empties the file, so the whole text must have been read before this.
  std::ofstream(file) << s;
}

TEST(GameContentCheck, RefusesWhatStartUpCannotUse) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> mutate;
    std::string expected;  // empty: the check passes
  };
  // The first case changes nothing and must pass, which shows that the errors in the others come
  // from their one change.
  const Case cases[] = {
      {"the game's content", [](const fs::path&) {}, ""},
      {"garage pack without pack.json", [](const fs::path& d) { fs::remove(d / "garage/pack.json"); },
       "app/pack.json: packs[0]: pack \"garage\" not found (no garage/pack.json)"},
      {"profile without colour lookup",
       [](const fs::path& d) { replaceIn(d / "app/assets.json", R"({"kind": "ColorLookup", "active": false},)", ""); },
       "app/scenes/Startup.json: BundleDownloader: BundleDownloader.volumeProfile: profile \"GlobalVolume\" has no "
       "ColorLookup effect"},
      {"profile without depth of field",
       [](const fs::path& d) {
         // The match starts at the comma after the preceding entry, so the list stays valid JSON
         // once the entry is gone. Spaces and the line break must equal the file's own.
         replaceIn(d / "app/assets.json",
                   R"(,
      {"kind": "DepthOfField", "active": false, "mode": "Gaussian", "settings": {"start": 20, "end": 60, "focusDistance": 12, "focalLength": 50, "aperture": 2.8, "maxRadius": 0.008}})",
                   "");
       },
       "app/scenes/Startup.json: BundleDownloader: BundleDownloader.volumeProfile: profile \"GlobalVolume\" has no "
       "DepthOfField effect"},
      {"no profile",
       [](const fs::path& d) { replaceIn(d / "app/scenes/Startup.json", R"("volumeProfile": "GlobalVolume",)", ""); },
       "app/scenes/Startup.json: BundleDownloader: BundleDownloader.volumeProfile: required, but not set"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Each case gets a fresh copy, so changes do not add up and the real content stays as it is.
    fs::copy(findContentDir(), dir.path(), fs::copy_options::recursive);
    c.mutate(dir.path());
    EngineConfig cfg;
    cfg.echoLog = false;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    std::ostringstream out;
    int status = checkContent(dir.path(), engine.registry(), out, &engine);
    if (c.expected.empty()) {
      EXPECT_EQ(status, 0) << c.what << ": " << out.str();
    } else {
      EXPECT_EQ(status, 1) << c.what;
      // The full output is compared, so a change that sets off a second error fails too.
      EXPECT_EQ(out.str(), c.expected + "\n1 error\n") << c.what;
    }
  }
}

}  // namespace
}  // namespace snow::test
