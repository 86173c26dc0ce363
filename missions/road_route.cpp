/*
 * Builds a graph from a map's road links, finds the shortest way between two places on it, and
 * tells a driver where to steer and how fast to go. route() snaps both places to their nearest
 * links with project() and returns a polyline for a RouteFollower. advance() has to be given each
 * new position before pointAhead(), remaining() or speedAllowed() is asked, since these read the
 * stored segment and the distance along it. Lengths are measured in x and z only.
 */
#include "missions/road_route.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace snow {

float planDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// 0..1 along a..b of the ground-plan point nearest p.
float nearestT(Vec3 a, Vec3 b, Vec3 p) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  if (len2 <= 0) return 0;
  return std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f);
}

Vec3 lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Points within 1 cm of the last one are dropped, so a start standing on its road point or on a
// node adds no near-zero segment.
void pushDistinct(std::vector<Vec3>& way, Vec3 p) {
  if (way.empty() || planDistance(way.back(), p) > 0.01f) way.push_back(p);
}

}  // namespace

RoadGraph::RoadGraph(std::vector<Vec3> nodes, const std::vector<std::vector<int>>& links)
    : nodes_(std::move(nodes)), next_(nodes_.size()) {
  const int count = static_cast<int>(nodes_.size());
  for (const auto& l : links) {
    // Skipped links get no entry in links_, so Projection::link counts the kept links and can
    // differ from the position in `links`.
    if (l.size() != 2 || l[0] == l[1] || l[0] < 0 || l[1] < 0 || l[0] >= count || l[1] >= count) continue;
    const float len = planDistance(nodes_[static_cast<std::size_t>(l[0])], nodes_[static_cast<std::size_t>(l[1])]);
    links_.emplace_back(l[0], l[1]);
    next_[static_cast<std::size_t>(l[0])].emplace_back(l[1], len);
    next_[static_cast<std::size_t>(l[1])].emplace_back(l[0], len);
  }
}

std::optional<RoadGraph::Projection> RoadGraph::project(Vec3 place) const {
  std::optional<Projection> best;
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const Vec3 a = nodes_[static_cast<std::size_t>(links_[i].first)];
    const Vec3 b = nodes_[static_cast<std::size_t>(links_[i].second)];
    const float t = nearestT(a, b, place);
    const Vec3 p = lerp3(a, b, t);
    const float d = planDistance(p, place);
    if (!best || d < best->distance) best = Projection{static_cast<int>(i), t, p, d};
  }
  return best;
}

std::vector<Vec3> RoadGraph::route(Vec3 from, Vec3 to) const {
  const auto pf = project(from), pt = project(to);
  if (!pf || !pt) return {from, to};
  std::vector<Vec3> way;
  pushDistinct(way, from);
  pushDistinct(way, pf->point);
  if (pf->link != pt->link) {
    // Dijkstra from both ends of the start link, each already costing the way to it.
    const std::size_t n = nodes_.size();
    std::vector<float> cost(n, kInf);
    std::vector<int> prev(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const auto [sa, sb] = links_[static_cast<std::size_t>(pf->link)];
    // With the start 30 m from one end and 70 m from the other, the ends open at 30 and 70, so the
    // search itself decides which way to leave the link.
    for (int s : {sa, sb}) {
      const float c = planDistance(pf->point, nodes_[static_cast<std::size_t>(s)]);
      if (c < cost[static_cast<std::size_t>(s)]) {
        cost[static_cast<std::size_t>(s)] = c;
        open.emplace(c, s);
      }
    }
    while (!open.empty()) {
      const auto [c, u] = open.top();
      open.pop();
      // A node is queued again each time its cost falls; its older, dearer entries are passed over
      // here.
      if (c > cost[static_cast<std::size_t>(u)]) continue;
      for (const auto& [v, len] : next_[static_cast<std::size_t>(u)]) {
        if (c + len < cost[static_cast<std::size_t>(v)]) {
          cost[static_cast<std::size_t>(v)] = c + len;
          prev[static_cast<std::size_t>(v)] = u;
          open.emplace(c + len, v);
        }
      }
    }
    const auto [ta, tb] = links_[static_cast<std::size_t>(pt->link)];
    int end = -1;
    float best = kInf;
    for (int e : {ta, tb}) {
      // The goal lies within a link, so the stretch from each end to it counts too: 100 + 40 m
      // beats 120 + 30 m.
      const float c = cost[static_cast<std::size_t>(e)] + planDistance(nodes_[static_cast<std::size_t>(e)], pt->point);
      if (c < best) best = c, end = e;
    }
    if (end < 0) return {from, to};  // the two roads do not meet
    std::vector<int> chain;
    // The walk back ends at the first node of the way, whose prev is still -1; the chain is goal
    // first, hence the reversed loop below.
    for (int v = end; v >= 0; v = prev[static_cast<std::size_t>(v)]) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) pushDistinct(way, nodes_[static_cast<std::size_t>(*it)]);
  }
  pushDistinct(way, pt->point);
  pushDistinct(way, to);
  // When `from` and `to` nearly coincide only one point is left; a second keeps RouteFollower from
  // treating the way as empty.
  if (way.size() < 2) way.push_back(to);
  return way;
}

void RouteFollower::advance(Vec3 position, float window) {
  if (empty()) return;
  const int last = static_cast<int>(way_.size()) - 2;
  float bestD = kInf, searched = 0;
  int bestSeg = segment_;
  float bestAlong = along_;
  for (int s = segment_; s <= last; ++s) {
    const Vec3 a = way_[static_cast<std::size_t>(s)], b = way_[static_cast<std::size_t>(s) + 1];
    const float len = planDistance(a, b);
    float t = nearestT(a, b, position);
    // On the current segment the place only moves forward, so a driver who rolls back keeps the
    // progress made.
    if (s == segment_) t = std::max(t, len > 0 ? along_ / len : 0.0f);
    const float d = planDistance(lerp3(a, b, t), position);
    if (d < bestD) bestD = d, bestSeg = s, bestAlong = t * len;
    searched += len - (s == segment_ ? along_ : 0.0f);
    // Tested after the segment is measured, so one longer than the window is still searched whole.
    if (searched > window) break;
  }
  segment_ = bestSeg;
  along_ = bestAlong;
}

Vec3 RouteFollower::pointAhead(float lookahead) const {
  if (empty()) return way_.empty() ? Vec3{} : way_.back();
  float left = along_ + std::max(0.0f, lookahead);
  for (std::size_t s = static_cast<std::size_t>(segment_); s + 1 < way_.size(); ++s) {
    const float len = planDistance(way_[s], way_[s + 1]);
    if (left <= len) return lerp3(way_[s], way_[s + 1], len > 0 ? left / len : 1.0f);
    left -= len;
  }
  return way_.back();
}

float RouteFollower::remaining() const {
  if (empty()) return 0;
  float sum = -along_;
  for (std::size_t s = static_cast<std::size_t>(segment_); s + 1 < way_.size(); ++s)
    sum += planDistance(way_[s], way_[s + 1]);
  return std::max(0.0f, sum);
}

float RouteFollower::offset(Vec3 position) const {
  if (empty()) return way_.empty() ? 0 : planDistance(way_.back(), position);
  const Vec3 a = way_[static_cast<std::size_t>(segment_)], b = way_[static_cast<std::size_t>(segment_) + 1];
  return planDistance(lerp3(a, b, nearestT(a, b, position)), position);
}

float RouteFollower::speedAllowed(float lateral, float decel, float endSpeed) const {
  const float endMs = endSpeed / 3.6f;
  if (empty()) return endSpeed;
  const float rem = remaining();
  // v² = end² + 2 * decel * distance: with 25 m left, 2 m/s² and an end speed of 0 this gives 10
  // m/s, or 36 km/h.
  float allowed = std::sqrt(endMs * endMs + 2 * decel * rem);
  // Each corner of the way as a bend: its radius from the turn and the shorter of its sides
  // (capped, as a driver cuts a long straight's corner the same way as a short one's).
  constexpr float kHorizon = 250, kSideCap = 14, kWalkingPace = 2.5f;
  float d = -along_;
  for (std::size_t i = static_cast<std::size_t>(segment_) + 1; i + 1 < way_.size(); ++i) {
    const Vec3 a = way_[i - 1], b = way_[i], c = way_[i + 1];
    const float in = planDistance(a, b), out = planDistance(b, c);
    d += in;
    if (d > kHorizon) break;
    if (in <= 0 || out <= 0) continue;
    const float h1 = std::atan2(b.x - a.x, b.z - a.z), h2 = std::atan2(c.x - b.x, c.z - b.z);
    // remainder() brings the heading change into -π..π, so going from 170° to -170° counts as a
    // turn of 20° and not 340°.
    float turn = std::fabs(std::remainder(h2 - h1, 2 * 3.14159265f));
    if (turn < 0.02f) continue;
    // tan(turn / 2) grows without bound as the turn nears π; the cap keeps the radius above zero
    // on a full reversal.
    turn = std::min(turn, 3.0f);
    const float side = std::min({in, out, kSideCap});
    // A 90° corner with both sides 14 m or longer gives 14 / 2 = 7 m; at 4 m/s² lateral that
    // allows about 5.3 m/s.
    const float radius = side / (2 * std::tan(turn / 2));
    // Walking pace at the least: slower a heavy vehicle stalls on the hairpin of a hill road.
    const float corner = std::max(kWalkingPace, std::sqrt(lateral * radius));
    allowed = std::min(allowed, std::sqrt(corner * corner + 2 * decel * std::max(0.0f, d)));
  }
  return allowed * 3.6f;
}

float pursuitSteering(Vec3 position, Vec3 forward, Vec3 right, Vec3 aim, float wheelbase, float maxSteerDeg) {
  const Vec3 d = aim - position;
  const float x = d.x * right.x + d.z * right.z;
  const float z = d.x * forward.x + d.z * forward.z;
  if (z <= 0) return x >= 0 ? 1.0f : -1.0f;  // behind: turn round towards it
  const float l2 = x * x + z * z;
  if (l2 <= 1e-6f || !(maxSteerDeg > 0)) return 0;
  // The arc that starts along `forward` and passes through the aim: 6 m right and 8 m ahead gives
  // 12 / 100 = 0.12, for which a 3 m wheelbase needs about 19.8°, half of a 40° limit.
  const float curvature = 2 * x / l2;
  const float deg = std::atan(curvature * std::max(1.0f, wheelbase)) * 57.2957795f;
  return std::clamp(deg / maxSteerDeg, -1.0f, 1.0f);
}

}  // namespace snow
