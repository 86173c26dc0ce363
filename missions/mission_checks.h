#pragma once
// What the content check rejects in mission lists: missions a runner cannot play (no
// waypoints, a point off the ground or inside a solid), cargo actions naming no cargo piece, and
// two copies of one list that disagree.
#include <string>
#include <string_view>
#include <vector>

#include "platform/component_type.h"
#include "platform/scene.h"

namespace snow {

class QuestManger;
class VehicleController;

/// The components of class T (or derived from it) on objects that are active as written, in
/// scene order: the content check's scenes are built, never run, so the scene's own lookups,
/// which see live objects, find nothing there.
template <class T>
std::vector<const T*> authoredComponents(const Scene& scene);

/// m: how far a point may lie under the terrain's surface, or inside a solid, before it is refused.
inline constexpr float kGroundTolerance = 0.25f;
/// m: the highest a starting point or waypoint may float above the ground under it (terrain, or
/// the top of a solid such as a bridge deck); the trigger volume there must reach the vehicle.
inline constexpr float kMaxAboveGround = 4.0f;

/// The missions of a runner that plays them (its scene has a level controller, a GameEngine;
/// the garage's copies only list them): each has waypoints, and, where the scene has a terrain,
/// its starting point and waypoints stand on the ground and not inside a solid.
void checkPlayableMissions(const QuestManger& runner, std::vector<FieldProblem>& problems);

/// The cargo actions (`QuestNeedle` LoadCargo) of `runner`'s waypoints each name a piece of
/// `car`'s cargo pool. `field` names where the runner is set (a spawner's `Maps`).
void checkCargoActions(const QuestManger& runner, const VehicleController& car, const std::string& field,
                       std::vector<FieldProblem>& problems);

/// Where `copy` (this scene's list) differs from `original` (the list of `originalWhere`): the
/// length, then per mission its name, price and licence, first difference per mission.
void compareMissionLists(const QuestManger& copy, const QuestManger& original, std::string_view originalWhere,
                         const std::string& field, std::vector<FieldProblem>& problems);

bool authoredActive(const SceneObject& o);

template <class T>
std::vector<const T*> authoredComponents(const Scene& scene) {
  std::vector<const T*> out;
  for (const auto& o : scene.objects())
    if (!o->isDestroyed() && authoredActive(*o))
      for (const T* c : o->getComponents<T>()) out.push_back(c);
  return out;
}

}  // namespace snow
