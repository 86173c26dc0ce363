/*
 * Registers the road graph's fields and a check that reports each link not joining two different,
 * existing nodes.
 */
#include "missions/RoadNetwork.h"

#include <string>

namespace snow {

void RoadNetwork::describe(ClassBuilder<RoadNetwork>& b) {
  b.field("Nodes", &RoadNetwork::Nodes, rule::nonEmpty())
      .field("Links", &RoadNetwork::Links)
      .field("Width", &RoadNetwork::Width, rule::range(1, 50))
      .check([](const RoadNetwork& roads, std::vector<FieldProblem>& problems) {
        const int count = static_cast<int>(roads.Nodes.size());
        for (std::size_t i = 0; i < roads.Links.size(); ++i) {
          const auto& link = roads.Links[i];
          const std::string where = "Links[" + std::to_string(i) + "]";
          // The size is tested first because the later branches read link[0] and link[1]. Each
          // link yields at most one problem: with 3 nodes, {0, 3} is reported as outside 0..2.
          if (link.size() != 2) {
            problems.push_back({where, "a link joins two nodes, got " + std::to_string(link.size())});
          } else if (link[0] < 0 || link[0] >= count || link[1] < 0 || link[1] >= count) {
            problems.push_back({where, "names a node outside 0.." + std::to_string(count - 1)});
          } else if (link[0] == link[1]) {
            problems.push_back({where, "joins node " + std::to_string(link[0]) + " to itself"});
          }
        }
      });
}

}  // namespace snow
