#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace snow {

class Collider;
class Rigidbody;
class SceneObject;

/// Delivered, after the physics step in which a collider entered a trigger volume, to the
/// components of both sides: the trigger's object and the entering collider's object, and the
/// objects of their Rigidbodies where those differ. Every receiver gets the same entry; a
/// receiver tells its side by comparing `triggerObject` with its own object.
struct TriggerEntry {
  /// The trigger volume.
  Ref<Collider> trigger;
  /// The collider that entered it; empty when a walking character did (see `otherObject`).
  Ref<Collider> other;
  Ref<SceneObject> triggerObject;
  /// The object of `other`, or of the character that entered.
  Ref<SceneObject> otherObject;
};

struct ContactInfo {
  /// m, world.
  Vec3 point;
  /// World, pointing from the other collider towards the receiver's.
  Vec3 normal;
};

/// Delivered to the components of both objects (and of their Rigidbodies' objects where those
/// differ) after the step in which they started touching, each seeing itself as `collider`.
struct Collision {
  /// The receiver's own collider and the one it touched.
  Ref<Collider> collider;
  Ref<Collider> other;
  Ref<Rigidbody> otherBody;
  /// The object of `other` (or of the character the receiver touched).
  Ref<SceneObject> otherObject;
  /// m/s, of the receiver's side relative to the other at the contact, before the step resolved it.
  Vec3 relativeVelocity;
  float relativeSpeed = 0;
  std::vector<ContactInfo> contacts;
};

/// A ray hit as components see it.
struct RaycastResult {
  Vec3 point;
  Vec3 normal;
  /// m along the ray.
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* body = nullptr;
  SceneObject* object = nullptr;
  /// Interpolated on mesh colliders with texture coordinates; the grid position (0..1) on terrains.
  Vec2 textureCoord;
  /// Mesh colliders: the triangle hit (index into triangles / 3); -1 otherwise.
  int triangleIndex = -1;
};

}  // namespace snow
