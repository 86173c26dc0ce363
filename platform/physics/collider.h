#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or above it; with
// none it is static, and it follows its transform when code moves it (a trigger moved from
// waypoint to waypoint, say).
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"

namespace snow {

class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  /// m, in the object's space.
  Vec3 center;
  /// Grip of the surface: wheels scale their tyre forces by it (road about 1, packed snow about 0.45).
  float friction = 0.6f;
  float bounciness = 0;

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;

  /// The body it is part of, or nullptr when static.
  Rigidbody* attachedRigidbody() const;
  ColliderId id() const { return id_; }
  /// The shape in the object's space, before its scale.
  virtual ShapeDesc shape() const = 0;

  template <class C>
  static void describeCollider(ClassBuilder<C>& b) {
    b.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness);
  }

 protected:
  /// Rebuilds the collider after a change of shape fields.
  void rebuild();

 private:
  friend class PhysicsScene;
  ColliderId id_;
};

class BoxCollider : public Collider {
 public:
  /// m, full size.
  Vec3 size{1, 1, 1};
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<BoxCollider>& b);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<SphereCollider>& b);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  /// 0 along x, 1 along y, 2 along z.
  int direction = 1;
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<CapsuleCollider>& b);
};

/// A triangle mesh given in the content (or by code); keeps texture coordinates for ray hits.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<Vec2> uv;
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<MeshCollider>& b);
  /// Replaces the mesh (code that builds terrain or snow surfaces).
  void setMesh(std::vector<Vec3> v, std::vector<int> tris, std::vector<Vec2> uvs);
};

/// A height-field ground: `resolution` x `resolution` samples over `size` (x, max height, z).
/// Heights come from `heights` (0..1, row by row) when given, else from the built-in rolling
/// hills with `hillSeed`, so a map-sized terrain needs no data file.
class TerrainCollider : public Collider {
 public:
  int resolution = 129;
  Vec3 size{1000, 40, 1000};
  std::vector<float> heights;
  int hillSeed = 0;
  ShapeDesc shape() const override;
  /// Ground height (m, world) under a world point, from the samples.
  float heightAt(Vec3 worldPoint) const;
  static void describe(ClassBuilder<TerrainCollider>& b);
};

}  // namespace snow
