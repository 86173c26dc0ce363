/*
 * Checks authored missions and appends what it finds to a list of problems instead of stopping at
 * the first. checkPlayableMissions tests that each mission has a start and waypoints and that
 * these lie on reachable ground, for which Ground gathers the scene's static colliders and
 * groundFault words the result. checkCargoActions holds the waypoints' cargo numbers against a
 * vehicle's pool, and compareMissionLists holds one runner's list against another's.
 */
#include "missions/mission_checks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "missions/GameEngine.h"
#include "missions/QuestManger.h"
#include "missions/QuestNeedle.h"
#include "platform/math.h"
#include "platform/physics/collider.h"
#include "platform/scene.h"
#include "vehicle/VehicleController.h"

namespace snow {

namespace {

// element("QuestList", 2, "Nodes") gives "QuestList[2].Nodes".
std::string element(const char* list, std::size_t i, const char* field = nullptr) {
  return std::string(list) + "[" + std::to_string(i) + "]" + (field ? std::string(".") + field : std::string());
}

std::string metres(float m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(m));
  return buf;
}

std::string where(Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return buf;
}

/// The world's solid ground and obstacles as the check sees them: static colliders of active
/// objects (moving bodies such as vehicles and props go where they are driven).
struct Ground {
  std::vector<const TerrainCollider*> terrains;
  std::vector<const Collider*> solids;

  explicit Ground(const Scene& scene) {
    for (const Collider* c : authoredComponents<Collider>(scene)) {
      // Triggers block nothing, and a collider with a rigidbody may have moved by the time the
      // player comes.
      if (c->isTrigger || !c->enabled() || c->attachedRigidbody()) continue;
      if (const auto* t = dynamic_cast<const TerrainCollider*>(c)) terrains.push_back(t);
      else solids.push_back(c);
    }
  }

  /// The terrain's surface height under `p`, when a terrain spans its x and z.
  std::optional<float> terrainUnder(Vec3 p) const {
    std::optional<float> best;
    for (const TerrainCollider* t : terrains) {
      Vec3 local = t->transform().inverseTransformPoint(p) - t->center;
      // Terrain space starts at a corner, so its span runs from 0 to size, not half a size to each
      // side.
      if (local.x < 0 || local.z < 0 || local.x > t->size.x || local.z > t->size.z) continue;
      float h = t->heightAt(p);
      // Where terrains overlap, the highest surface counts.
      if (!best || h > *best) best = h;
    }
    return best;
  }

  /// The solid that holds `p` deeper than the tolerance, or nullptr.
  const Collider* solidAround(Vec3 p) const {
    for (const Collider* c : solids) {
      Vec3 local = c->transform().inverseTransformPoint(p) - c->center;
      // Each shape is shrunk by the tolerance, so a point resting on a surface is not taken to be
      // inside.
      const float in = kGroundTolerance;
      if (const auto* b = dynamic_cast<const BoxCollider*>(c)) {
        Vec3 h = b->size * 0.5f;
        if (std::abs(local.x) < h.x - in && std::abs(local.y) < h.y - in && std::abs(local.z) < h.z - in) return c;
      } else if (const auto* s = dynamic_cast<const SphereCollider*>(c)) {
        if (local.length() < s->radius - in) return c;
      } else if (const auto* k = dynamic_cast<const CapsuleCollider*>(c)) {
        // Half the straight part between the two round ends: height 2 and radius 0.5 give 0.5.
        float half = std::max(0.0f, k->height / 2 - k->radius);
        // Folds the capsule into a sphere test. Along the axis only the distance beyond the
        // straight part remains: with half at 0.5, a point at 0.8 keeps 0.3, and one at 0.4 keeps
        // 0, leaving its distance from the axis.
        float* along = k->direction == 0 ? &local.x : k->direction == 2 ? &local.z : &local.y;
        *along = std::max(0.0f, std::abs(*along) - half);
        if (local.length() < k->radius - in) return c;
      }
    }
    return nullptr;
  }

  /// The highest solid surface at or below `p` (box tops, mesh triangles), straight down.
  std::optional<float> solidUnder(Vec3 p) const {
    std::optional<float> best;
    auto take = [&](float y) {
      // Surfaces above the point are refused, so a roof overhead is never taken for its ground.
      if (y <= p.y + kGroundTolerance && (!best || y > *best)) best = y;
    };
    for (const Collider* c : solids) {
      const Transform& t = c->transform();
      if (const auto* b = dynamic_cast<const BoxCollider*>(c)) {
        // The vertical line through p, in the box's space: where it leaves the box's top.
        Vec3 a = t.inverseTransformPoint(p) - b->center;
        // The box-space step for one unit down in the world, so the distances along the line below
        // are world heights even for a turned or scaled box.
        Vec3 d = t.inverseTransformPoint(p - Vec3{0, 1, 0}) - b->center - a;
        Vec3 h = b->size * 0.5f;
        float lo = -1e9f, hi = 1e9f;
        bool miss = false;
        for (int axis = 0; axis < 3 && !miss; ++axis) {
          float o = axis == 0 ? a.x : axis == 1 ? a.y : a.z;
          float v = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
          float e = axis == 0 ? h.x : axis == 1 ? h.y : h.z;
          // The line runs parallel to this pair of faces and never crosses them: it misses unless
          // it already lies between them. Dividing by v would fail here.
          if (std::abs(v) < 1e-7f) {
            miss = std::abs(o) > e;
            continue;
          }
          // Distances at which the line crosses the two faces. For a point 6 above the centre of
          // an upright box with half height 1, o = 6 and v = -1 give 7 and 5; after the swap lo is
          // 5, so the top lies 5 below the point.
          float t0 = (-e - o) / v, t1 = (e - o) / v;
          if (t0 > t1) std::swap(t0, t1);
          lo = std::max(lo, t0);
          hi = std::min(hi, t1);
          // The line is inside the box only where the spans of all three axes overlap.
          miss = lo > hi;
        }
        if (!miss) take(p.y - lo);
      } else if (const auto* m = dynamic_cast<const MeshCollider*>(c)) {
        const auto& v = m->vertices;
        const auto& tri = m->triangles;
        // The bound drops an incomplete triple at the end of the list.
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
          auto at = [&](std::size_t k) {
            auto n = static_cast<std::size_t>(tri[i + k]);
            // An index outside the vertices, negative ones included through the cast, makes the
            // triangle be skipped.
            return n < v.size() ? std::optional<Vec3>(t.transformPoint(v[n])) : std::nullopt;
          };
          auto p0 = at(0), p1 = at(1), p2 = at(2);
          if (!p0 || !p1 || !p2) continue;
          // Barycentric weights of p's x and z in the triangle's footprint.
          float det = (p1->z - p2->z) * (p0->x - p2->x) + (p2->x - p1->x) * (p0->z - p2->z);
          // A vertical triangle has no footprint to stand on, and det would divide by nearly 0.
          if (std::abs(det) < 1e-9f) continue;
          float w0 = ((p1->z - p2->z) * (p.x - p2->x) + (p2->x - p1->x) * (p.z - p2->z)) / det;
          float w1 = ((p2->z - p0->z) * (p.x - p2->x) + (p0->x - p2->x) * (p.z - p2->z)) / det;
          float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          // The height at the point is the weighted mean of the corners: weights 0.5, 0.25, 0.25
          // and heights 2, 4, 8 give 4.
          take(w0 * p0->y + w1 * p1->y + w2 * p2->y);
        }
      }
    }
    return best;
  }
};

/// Why a starting point or waypoint at `p` cannot be reached, or nothing.
std::optional<std::string> groundFault(const Ground& g, Vec3 p) {
  std::optional<float> terrain = g.terrainUnder(p);
  if (!terrain) return "lies off the terrain at " + where(p);
  if (p.y < *terrain - kGroundTolerance) return "is " + metres(*terrain - p.y) + " under the terrain at " + where(p);
  if (const Collider* c = g.solidAround(p))
    return "is inside the solid " + c->sceneObject().path() + " (" + c->type().name + ") at " + where(p);
  float ground = *terrain;
  // Solids are searched only when the point is too high over the terrain, as on a bridge: terrain
  // at 0, deck at 10 and a point at 10.5 leave 0.5. The max keeps a solid buried under the terrain
  // from lowering the ground.
  if (p.y - ground > kMaxAboveGround)
    if (std::optional<float> top = g.solidUnder(p)) ground = std::max(ground, *top);
  if (p.y - ground > kMaxAboveGround)
    return "floats " + metres(p.y - ground) + " above the ground at " + where(p) + " (at most " +
           metres(kMaxAboveGround) + ")";
  return std::nullopt;
}

}  // namespace

// One switched-off object anywhere up the chain makes the whole branch inactive.
bool authoredActive(const SceneObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (!t->sceneObject().activeSelf()) return false;
  return true;
}

void checkPlayableMissions(const QuestManger& runner, std::vector<FieldProblem>& problems) {
  const Scene& scene = runner.scene();
  // Without a GameEngine the runner stays idle, so its list need not be playable in this scene.
  if (authoredComponents<GameEngine>(scene).empty()) return;
  std::optional<Ground> ground;
  for (std::size_t j = 0; j < runner.QuestList.size(); ++j) {
    const QuestManger::Quests& q = runner.QuestList[j];
    const Transform* nodes = q.Nodes.get();
    if (!nodes || nodes->childCount() == 0)
      problems.push_back({element("QuestList", j, "Nodes"),
                          "mission " + std::to_string(j) + " (" + q.QuestName + ") has no waypoints" +
                              (nodes ? ": " + nodes->sceneObject().path() + " has no children" : std::string())});
    if (!q.StartingPoint)
      problems.push_back({element("QuestList", j, "StartingPoint"),
                          "mission " + std::to_string(j) + " (" + q.QuestName + ") has no starting point"});
    // Built once, for the first mission, and shared by the rest, since it walks all colliders of
    // the scene.
    if (!ground) ground.emplace(scene);
    // With no terrain, every point would be reported as off it, so only the two tests above apply.
    if (ground->terrains.empty()) continue;
    auto place = [&](const Transform& t, const std::string& field, const std::string& what) {
      if (auto fault = groundFault(*ground, t.position()))
        problems.push_back({field, what + " " + t.sceneObject().path() + " " + *fault});
    };
    if (const Transform* start = q.StartingPoint.get())
      place(*start, element("QuestList", j, "StartingPoint"), "the starting point");
    if (nodes)
      for (int k = 0; k < nodes->childCount(); ++k)
        place(*nodes->child(k), element("QuestList", j, "Nodes"), "waypoint " + std::to_string(k));
  }
}

void checkCargoActions(const QuestManger& runner, const VehicleController& car, const std::string& field,
                       std::vector<FieldProblem>& problems) {
  const Transform* pool = car.cargoPool.get();
  // No pool counts as 0 pieces, so each waypoint that loads cargo is then reported.
  const int pieces = pool ? pool->childCount() : 0;
  for (std::size_t j = 0; j < runner.QuestList.size(); ++j) {
    const Transform* nodes = runner.QuestList[j].Nodes.get();
    if (!nodes) continue;
    for (int k = 0; k < nodes->childCount(); ++k) {
      const SceneObject& point = nodes->child(k)->sceneObject();
      const auto* needle = point.getComponent<QuestNeedle>();
      // With 3 pieces, CargoNo 0 to 2 pass. Waypoints that load nothing may hold any number.
      if (!needle || !needle->LoadCargo || (needle->CargoNo >= 0 && needle->CargoNo < pieces)) continue;
      problems.push_back(
          {field, runner.sceneObject().path() + " QuestList[" + std::to_string(j) + "] waypoint " + std::to_string(k) +
                      " (" + point.path() + "): QuestNeedle.CargoNo " + std::to_string(needle->CargoNo) +
                      " names no cargo piece of " + car.sceneObject().path() +
                      (pool ? ", whose cargo pool " + pool->sceneObject().path() + " holds " + std::to_string(pieces)
                            : std::string(", which has no cargo pool"))});
    }
  }
}

void compareMissionLists(const QuestManger& copy, const QuestManger& original, std::string_view originalWhere,
                         const std::string& field, std::vector<FieldProblem>& problems) {
  const std::string there = " in " + std::string(originalWhere);
  const auto& a = copy.QuestList;
  const auto& b = original.QuestList;
  if (a.size() != b.size())
    problems.push_back({field, copy.sceneObject().path() + " lists " + std::to_string(a.size()) + " missions, " +
                                   original.sceneObject().path() + there + " " + std::to_string(b.size())});
  // Only the indices both lists have are compared; the surplus is covered by the size message.
  for (std::size_t j = 0; j < std::min(a.size(), b.size()); ++j) {
    auto differ = [&](const char* what, const std::string& here, const std::string& other) {
      problems.push_back({field, copy.sceneObject().path() + " QuestList[" + std::to_string(j) + "]." + what +
                                     " is \"" + here + "\", but \"" + other + "\"" + there + " (" +
                                     original.sceneObject().path() + ")"});
    };
    // At most one difference per mission is reported, the title first: when the lists are shifted
    // against each other, price and licence would only repeat the same finding.
    if (a[j].QuestName != b[j].QuestName) differ("QuestName", a[j].QuestName, b[j].QuestName);
    else if (a[j].Price != b[j].Price) differ("Price", std::to_string(a[j].Price), std::to_string(b[j].Price));
    else if (a[j].LicenceType != b[j].LicenceType)
      differ("LicenceType", licenceName(a[j].LicenceType), licenceName(b[j].LicenceType));
  }
}

}  // namespace snow
