#pragma once
// Collide-and-slide for an upright capsule, written on the world's public queries so it
// knows nothing of the library underneath.
#include "platform/physics/physics_types.h"

namespace snow {

class PhysicsWorld;

struct CharacterShape {
  float height = 2.0f;       ///< m
  float radius = 0.4f;       ///< m
  float stepOffset = 0.3f;   ///< m
  float slopeLimit = 45.0f;  ///< deg
  float skinWidth = 0.02f;   ///< m
};

struct CharacterMove {
  Vec3 position;  ///< m, capsule centre after the move
  bool grounded = false;
  CharacterCollisions collisions;
};

/// Moves a capsule centred at `start` by `delta`: first out of anything it overlaps, then up
/// by the step offset, along the ground sliding on walls, and back down onto walkable ground.
CharacterMove moveCapsule(const PhysicsWorld& world, const CharacterShape& shape, Vec3 start, Vec3 delta,
                          const QueryFilter& filter);

}  // namespace snow
