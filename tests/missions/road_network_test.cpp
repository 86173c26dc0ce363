// A map's road graph is checked with the content: every link joins two existing, distinct nodes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scene_check.h"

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
    const auto [status, report] = checkOneScene("Map", std::string(R"({"objects": [{"name": "Roads", "components": [
        {"type": "RoadNetwork", "Nodes": [[0, 0, 0], [0, 0, 50], [40, 0, 90]], "Links": )") +
                                                           c.links + "}]}]}");
    if (*c.expected == 0) {
      EXPECT_EQ(status, 0) << c.what << ": " << report;
    } else {
      EXPECT_NE(status, 0) << c.what;
      EXPECT_NE(report.find(c.expected), std::string::npos) << c.what << ": " << report;
      EXPECT_NE(report.find("Roads"), std::string::npos) << c.what << ": " << report;
    }
  }
}

}  // namespace
}  // namespace snow::test
