// A map's road graph is checked with the content: every link joins two existing, distinct nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

struct RoadCase {
  const char* what;
  const char* links;
  const char* expected;  // in the report; empty when the content passes
};

TEST(RoadNetworkContent, LinksMustJoinTwoExistingNodes) {
  const RoadCase cases[] = {
      {"sound", "[[0, 1], [1, 2]]", ""},
      {"three indices", "[[0, 1, 2]]", "Links[0]: a link joins two nodes, got 3"},
      {"past the end", "[[0, 1], [2, 3]]", "Links[1]: names a node outside 0..2"},
      {"negative", "[[-1, 0]]", "Links[0]: names a node outside 0..2"},
      {"to itself", "[[1, 1]]", "Links[0]: joins node 1 to itself"},
  };
  for (const RoadCase& c : cases) {
    TempDir dir;
    auto write = [&](const std::string& rel, const std::string& text) {
      auto p = dir.path() / rel;
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p) << text;
    };
    write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
    write("garage/pack.json", R"({"name": "garage", "scenes": {"Map": "scenes/Map.json"}, "assets": []})");
    write("garage/scenes/Map.json", std::string(R"({"objects": [{"name": "Roads", "components": [
        {"type": "RoadNetwork", "Nodes": [[0, 0, 0], [0, 0, 50], [40, 0, 90]], "Links": )") +
                                        c.links + "}]}]}");
    EngineConfig cfg;
    cfg.echoLog = false;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    std::ostringstream out;
    int status = checkContent(dir.path(), engine.registry(), out, &engine);
    if (*c.expected == 0) {
      EXPECT_EQ(status, 0) << c.what << ": " << out.str();
    } else {
      EXPECT_NE(status, 0) << c.what;
      EXPECT_NE(out.str().find(c.expected), std::string::npos) << c.what << ": " << out.str();
      EXPECT_NE(out.str().find("Roads"), std::string::npos) << c.what << ": " << out.str();
    }
  }
}

}  // namespace
}  // namespace snow::test
