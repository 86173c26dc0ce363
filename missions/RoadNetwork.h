#pragma once
// The drivable roads of a map as a graph, for anything that has to find its way by road.
#include <vector>

#include "platform/component_type.h"
#include "platform/math.h"

namespace snow {

/// A map's roads: points on the road's centre line joined by two-way straight links. Roads are
/// content; nothing here moves a vehicle.
class RoadNetwork : public Component {
 public:
  /// World positions of the centre-line points (m), y on the road surface.
  std::vector<Vec3> Nodes;
  /// Two-way links, each a pair of indices into `Nodes`.
  std::vector<std::vector<int>> Links;
  /// m, the paved width of every road.
  float Width = 8;

  static void describe(ClassBuilder<RoadNetwork>& b);
};

}  // namespace snow
