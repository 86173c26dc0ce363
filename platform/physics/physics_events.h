#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace snow {

class Collider;
class Rigidbody;
class SceneObject;

/// Delivered to the components of both objects after the physics step in which a collider
/// entered a trigger volume. `other` is the collider of the object that is not the receiver.
struct TriggerEntry {
  Ref<Collider> trigger;
  Ref<Collider> other;
};

struct ContactInfo {
  Vec3 point;
  Vec3 normal;
};

/// Delivered to the components of both objects after the step in which they started touching.
struct Collision {
  /// The receiver's own collider and the one it touched.
  Ref<Collider> collider;
  Ref<Collider> other;
  Ref<Rigidbody> otherBody;
  /// m/s, of the two bodies at the contact.
  Vec3 relativeVelocity;
  float relativeSpeed = 0;
  std::vector<ContactInfo> contacts;
};

/// A ray hit as components see it.
struct RaycastResult {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* body = nullptr;
  SceneObject* object = nullptr;
  /// Interpolated on mesh colliders with texture coordinates; the grid position on terrains.
  Vec2 textureCoord;
  int triangleIndex = -1;
};

}  // namespace snow
