#include "missions/road_route.h"

#include <gtest/gtest.h>

#include <cmath>

namespace snow {
namespace {

float length(const std::vector<Vec3>& way) {
  float sum = 0;
  for (std::size_t i = 1; i < way.size(); ++i) sum += planDistance(way[i - 1], way[i]);
  return sum;
}

// A block of roads 100 m square, corners 0 (0,0) 1 (100,0) 2 (100,100) 3 (0,100).
RoadGraph square(std::vector<std::vector<int>> links = {{0, 1}, {1, 2}, {2, 3}, {3, 0}}) {
  return RoadGraph({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, links);
}

TEST(RoadRoute, TakesTheShorterWayRoundAndTheLongOneWhenARoadIsMissing) {
  const Vec3 from{10, 0, -3}, to{95, 0, 100};  // just off road 0-1, near corner 2
  struct Case {
    const char* what;
    std::vector<std::vector<int>> links;
    float length;  // m, from -> road -> ... -> road -> to
  };
  const Case cases[] = {
      {"all roads", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 3 + 90 + 100 + 5},
      {"no road 1-2: round by 0 and 3", {{0, 1}, {2, 3}, {3, 0}}, 3 + 10 + 100 + 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto way = square(c.links).route(from, to);
    ASSERT_GE(way.size(), 4u);
    EXPECT_EQ(way.front(), from);
    EXPECT_EQ(way.back(), to);
    EXPECT_NEAR(length(way), c.length, 0.01f);
  }
}

TEST(RoadRoute, GoesStraightWhereRoadsCannotHelp) {
  const Vec3 from{10, 0, 0}, to{60, 0, 0};
  // Both ends on one road: along it, no detour over its nodes.
  EXPECT_NEAR(length(square().route(from, to)), 50, 0.01f);
  // Two roads that never meet, a graph without links, links that name no node or loop back.
  const RoadGraph apart({{0, 0, 0}, {10, 0, 0}, {500, 0, 0}, {510, 0, 0}}, {{0, 1}, {2, 3}});
  EXPECT_EQ(apart.route({1, 0, 1}, {505, 0, 1}), (std::vector<Vec3>{{1, 0, 1}, {505, 0, 1}}));
  const RoadGraph broken({{0, 0, 0}, {10, 0, 0}}, {{0, 7}, {1, 1}, {-1, 0}, {0}});
  EXPECT_TRUE(broken.links().empty());
  EXPECT_FALSE(broken.project({3, 0, 3}));
  EXPECT_EQ(broken.route(from, to), (std::vector<Vec3>{from, to}));
}

TEST(RoadRoute, ProjectionIgnoresHeight) {
  const auto p = square().project({50, 40, 2});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->link, 0);
  EXPECT_NEAR(p->t, 0.5f, 1e-5f);
  EXPECT_NEAR(p->distance, 2, 1e-5f);
}

TEST(RouteFollower, StaysOnItsLegOfAHairpinAndRunsOutAtTheEnd) {
  // Out 100 m along x, back 6 m beside the first leg.
  RouteFollower f({{0, 0, 0}, {100, 0, 0}, {100, 0, 6}, {0, 0, 6}});
  f.advance({20, 0, 3.5f});  // nearer the way back, but that lies 180 m ahead
  EXPECT_NEAR(f.remaining(), 80 + 6 + 100, 0.01f);
  EXPECT_NEAR(f.pointAhead(10).x, 30, 0.01f);
  f.advance({10, 0, 0});  // never back along the way
  EXPECT_NEAR(f.remaining(), 186, 0.01f);
  for (float x = 30; x <= 100; x += 10) f.advance({x, 0, 0.5f});
  f.advance({100, 0, 5});
  f.advance({60, 0, 6});
  EXPECT_NEAR(f.remaining(), 60, 0.01f);
  EXPECT_EQ(f.pointAhead(500), (Vec3{0, 0, 6}));
  EXPECT_NEAR(f.offset({60, 0, 9}), 3, 0.01f);
}

TEST(RouteFollower, SpeedAllowedBrakesForTheEndAndForBends) {
  const float lateral = 2, decel = 2;
  auto kmh = [](float ms) { return ms * 3.6f; };
  RouteFollower straight({{0, 0, 0}, {0, 0, 100}});
  EXPECT_NEAR(straight.speedAllowed(lateral, decel, 0), kmh(std::sqrt(2 * decel * 100)), 0.01f);
  EXPECT_NEAR(straight.speedAllowed(lateral, decel, 36), kmh(std::sqrt(100 + 2 * decel * 100)), 0.01f);
  // A right-angle bend 100 m on, then 300 m of straight: the bend decides, and less so from afar.
  RouteFollower bend({{0, 0, 0}, {0, 0, 100}, {300, 0, 100}});
  const float near = bend.speedAllowed(lateral, decel, 100);
  EXPECT_LT(near, RouteFollower({{0, 0, 0}, {0, 0, 400}}).speedAllowed(lateral, decel, 100) - 20);
  bend.advance({0, 0, 90});
  EXPECT_LT(bend.speedAllowed(lateral, decel, 100), near);
  // At the bend: the speed that takes it at the lateral limit, a few km/h.
  bend.advance({0, 0, 100});
  EXPECT_GT(bend.speedAllowed(lateral, decel, 100), 5);
  EXPECT_LT(bend.speedAllowed(lateral, decel, 100), 25);
}

TEST(PursuitSteering, TurnsTowardsTheAimAndRoundWhenItIsBehind) {
  const Vec3 at{0, 0, 0}, fwd{0, 0, 1}, right{1, 0, 0};
  struct Case {
    Vec3 aim;
    float min, max;
  };
  const Case cases[] = {
      {{0, 0, 20}, 0, 0},              // dead ahead
      {{5, 0, 20}, 0.05f, 0.5f},       // ahead on the right
      {{-5, 0, 20}, -0.5f, -0.05f},    // ahead on the left
      {{3, 0, 0.5f}, 1, 1},            // close on the right: full lock
      {{1, 0, -10}, 1, 1},             // behind: full lock round
      {{-1, 0, -10}, -1, -1},          //
      {{0.5f, 0, 100}, 1e-5f, 0.01f},  // far ahead, a little off: a little
  };
  for (const Case& c : cases) {
    const float s = pursuitSteering(at, fwd, right, c.aim, 3, 35);
    EXPECT_GE(s, c.min) << c.aim.x << "," << c.aim.z;
    EXPECT_LE(s, c.max) << c.aim.x << "," << c.aim.z;
  }
}

}  // namespace
}  // namespace snow
