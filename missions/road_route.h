#pragma once
// Finding a way along a map's roads: the nearest road point to a place, the shortest way between
// two places by road, and following such a way (the point to steer at, the speed curves allow).
#include <optional>
#include <vector>

#include "platform/math.h"

namespace snow {

/// A road graph ready for searching: nodes, two-way links and each node's neighbours. Heights
/// are ignored when measuring: a way is found on the ground plan.
class RoadGraph {
 public:
  /// Links naming a node out of range or joining a node to itself are left out.
  RoadGraph(std::vector<Vec3> nodes, const std::vector<std::vector<int>>& links);

  /// The point of a link nearest to a place.
  struct Projection {
    int link = -1;  ///< index into links()
    float t = 0;    ///< 0 at the link's first node, 1 at its second
    Vec3 point;
    /// m on the ground plan from the place to `point`.
    float distance = 0;
  };
  /// The nearest point on any link, or nullopt when the graph has no link.
  std::optional<Projection> project(Vec3 place) const;

  /// The shortest way by road: `from`, its road point, the nodes between, the road point of `to`,
  /// `to`. Straight from `from` to `to` when the graph has no link or no road joins the two.
  std::vector<Vec3> route(Vec3 from, Vec3 to) const;

  const std::vector<Vec3>& nodes() const { return nodes_; }
  const std::vector<std::pair<int, int>>& links() const { return links_; }

 private:
  std::vector<Vec3> nodes_;
  std::vector<std::pair<int, int>> links_;
  std::vector<std::vector<std::pair<int, float>>> next_;  // neighbour, metres
};

/// m on the ground plan.
float planDistance(Vec3 a, Vec3 b);

/// Where a driver is along a way (a polyline) and what lies ahead of them.
class RouteFollower {
 public:
  RouteFollower() = default;
  explicit RouteFollower(std::vector<Vec3> way) : way_(std::move(way)) {}

  /// Moves the driver's place on the way to the point nearest `position`, searching only ahead
  /// of the last place (a way that doubles back is not cut short) and at most `window` m on.
  void advance(Vec3 position, float window = 40);
  /// The point `lookahead` m further along the way than the driver's place; the way's end past it.
  Vec3 pointAhead(float lookahead) const;
  /// m left along the way from the driver's place to its end.
  float remaining() const;
  /// km/h the driver may go now so that, braking at `decel` m/s², every bend ahead is taken at
  /// most at `lateral` m/s² (though never below walking pace, 9 km/h) and the way's end is reached at
  /// `endSpeed` km/h.
  float speedAllowed(float lateral, float decel, float endSpeed) const;
  /// m from the driver's place to the way (across it), on the ground plan.
  float offset(Vec3 position) const;

  bool empty() const { return way_.size() < 2; }
  const std::vector<Vec3>& way() const { return way_; }

 private:
  std::vector<Vec3> way_;
  int segment_ = 0;  // the driver is on way_[segment_] .. way_[segment_ + 1]
  float along_ = 0;  // m from way_[segment_]
};

/// Pure pursuit: the steering input (-1 left .. 1 right) that curves a vehicle at `position`,
/// heading along `forward` and `right`, through `aim`, for a vehicle of `wheelbase` m whose
/// wheels turn at most `maxSteerDeg` degrees now.
float pursuitSteering(Vec3 position, Vec3 forward, Vec3 right, Vec3 aim, float wheelbase, float maxSteerDeg);

}  // namespace snow
