/*
 * Moves an upright capsule using overlap and cast queries alone; the world is read, never changed,
 * and the caller gets the new position back. moveCapsule frees the capsule from overlaps, lifts
 * it, slides it sideways and then lowers it. Mover carries the world, shape and filter through
 * these stages and gathers the contact flags. A gap of skinWidth is kept to surfaces, so that a
 * later cast does not begin in contact.
 */
#include "platform/physics/character_motor.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace snow {
namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrateIterations = 4;
constexpr float kMinMove = 1e-5f;

struct Mover {
  const PhysicsWorld& world;
  const CharacterShape& shape;
  const QueryFilter& filter;
  float minGroundDot;
  CharacterCollisions collisions;

  std::optional<RaycastHit> cast(Vec3 from, Vec3 dir, float distance) const {
    // Looks skinWidth further than the move, and travel takes the same width off again: with a
    // skin of 0.02, a hit at 0.52 allows 0.50 of travel.
    return world.capsuleCast(from, shape.radius, shape.height, dir, distance + shape.skinWidth, filter);
  }
  float travel(const RaycastHit& hit) const { return std::max(0.0f, hit.distance - shape.skinWidth); }
  bool walkable(Vec3 normal) const { return normal.y >= minGroundDot; }

  Vec3 depenetrate(Vec3 pos) const {
    for (int i = 0; i < kDepenetrateIterations; ++i) {
      std::vector<Penetration> overlaps = world.capsuleOverlaps(pos, shape.radius, shape.height, filter);
      auto deepest = std::max_element(overlaps.begin(), overlaps.end(),
                                      [](const Penetration& a, const Penetration& b) { return a.depth < b.depth; });
      if (deepest == overlaps.end()) break;
      // Resolves the deepest overlap and asks again, since one push may clear or cause others. The
      // extra millimetre keeps the capsule from ending exactly at touching distance.
      pos += deepest->direction * (deepest->depth + 1e-3f);
    }
    return pos;
  }

  // Moves along `move`, sliding along what it hits. Steep surfaces act as vertical walls,
  // so the capsule cannot slide up them.
  Vec3 slide(Vec3 pos, Vec3 move) {
    Vec3 remaining = move;
    for (int i = 0; i < kSlideIterations; ++i) {
      float len = remaining.length();
      if (len < kMinMove) break;
      Vec3 dir = remaining / len;
      auto hit = cast(pos, dir, len);
      if (!hit) {
        pos += remaining;
        break;
      }
      float t = std::min(travel(*hit), len);
      pos += dir * t;
      Vec3 n = hit->normal;
      if (walkable(n)) {
        collisions.below = true;
      } else {
        if (n.y < -0.5f) {
          collisions.above = true;
        } else {
          collisions.sides = true;
          Vec3 flat{n.x, 0, n.z};
          // Dropping the normal's height makes a steep slope act as a wall. A nearly vertical
          // normal has no usable flat part and is left as it is.
          if (flat.lengthSquared() > 1e-8f) n = flat.normalized();
        }
      }
      remaining = dir * (len - t);
      // Removes the part that points into the surface: (1, 0, 0) against the normal (-0.707, 0,
      // 0.707) leaves (0.5, 0, 0.5), along the wall.
      remaining -= n * dot(remaining, n);
      if (dot(remaining, move) <= 0) break;  // turned back: a corner
    }
    return pos;
  }
};

}  // namespace

CharacterMove moveCapsule(const PhysicsWorld& world, const CharacterShape& shape, Vec3 start, Vec3 delta,
                          const QueryFilter& filter) {
  const Vec3 up = Vec3::up();
  // A surface is walkable when its normal's y reaches the cosine of the limit: 45 degrees needs
  // about 0.707. The clamp keeps the cosine from going negative, which would let ceilings count as
  // ground.
  Mover m{world, shape, filter, std::cos(std::clamp(shape.slopeLimit, 0.0f, 90.0f) * kDeg2Rad), {}};
  CharacterMove result;
  Vec3 pos = m.depenetrate(start);

  float vertical = dot(delta, up);
  Vec3 horizontal = delta - up * vertical;
  bool walking = horizontal.lengthSquared() > kMinMove * kMinMove;

  // Up: a jump, or room to step onto a ledge.
  float rise = vertical > 0 ? vertical : (walking ? shape.stepOffset : 0.0f);
  // Height gained by stepping, to be taken back below. A jump is not recorded here, because its
  // rise must remain.
  float stepped = 0;
  if (rise > 0) {
    auto hit = m.cast(pos, up, rise);
    float t = hit ? std::min(m.travel(*hit), rise) : rise;
    if (hit) m.collisions.above = true;
    pos += up * t;
    // The actual lift, not stepOffset: under a low ceiling a 0.3 step may rise just 0.1, and
    // lowering by 0.3 would ask for a fall nobody requested.
    if (vertical <= 0) stepped = t;
  }

  pos = m.slide(pos, horizontal);

  // Down: undo the step and fall by the asked amount, landing on what is below.
  float drop = stepped + std::max(0.0f, -vertical);
  // Probes a skin further than the drop, so a capsule resting just above the floor still finds it
  // and stays grounded with a delta of zero.
  auto hit = m.cast(pos, -up, drop + shape.skinWidth);
  if (hit) {
    float t = std::min(m.travel(*hit), drop + shape.skinWidth);
    if (m.walkable(hit->normal)) {
      pos -= up * t;
      result.grounded = true;
      m.collisions.below = true;
    } else {
      // Too steep to stand on: slide down it with what is left of the drop.
      pos -= up * std::min(t, drop);
      float left = drop - std::min(t, drop);
      Vec3 along = -up * left;
      along -= hit->normal * dot(along, hit->normal);
      pos = m.slide(pos, along);
      m.collisions.sides = true;
    }
  } else {
    pos -= up * drop;
  }
  result.position = pos;
  result.collisions = m.collisions;
  return result;
}

}  // namespace snow
