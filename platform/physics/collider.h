#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or above it; with
// none it is static, and it follows its transform when code moves it (a trigger moved from
// waypoint to waypoint, say).
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/transform_stamp.h"
#include "platform/render/render_world.h"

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
  /// Empty while inactive.
  ColliderId id() const { return id_; }
  /// The shape in the object's space, before its scale.
  virtual ShapeDesc shape() const = 0;
  /// Rebuilds the collider now. Box, sphere and capsule fields set by code are picked up at
  /// the next physics step anyway; mesh and terrain data need this (or setMesh).
  void rebuild();

  template <class C>
  static void describeCollider(ClassBuilder<C>& b) {
    b.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness);
  }

 protected:
  /// Height fields never move: they stay static under a Rigidbody.
  virtual bool staticOnly() const { return false; }
  /// Whether shape() is cheap enough to compare every step (not for meshes and terrains).
  virtual bool shapeFollowsFields() const { return true; }
  /// Whether shape() would give `applied` now; asked every step of the shapes that follow fields,
  /// so the simple shapes answer from their fields.
  virtual bool hasShape(const ShapeDesc& applied) const;
  /// Turns the shape's own frame into the object's (a capsule along X or Z).
  virtual Quat shapeRotation() const { return {}; }

 private:
  friend class PhysicsScene;
  // What was last handed to the world, to notice what code changed since.
  struct Applied {
    ShapeDesc shape;
    Pose pose;
    Vec3 scale;
    bool isTrigger = false;
    float friction = 0, bounciness = 0;
    int layer = 0;
    float volume = 0;  // m³, of the scaled shape
    float reach = 0;   // m, from its pose to its farthest point
    // What the pose and scale were worked out from.
    TransformStamp placed;
    Vec3 center;
    Quat shapeRotation;
  };
  ColliderId id_;
  Rigidbody* owner_ = nullptr;  // the body it is attached to, while it is
  bool registered_ = false;
  Applied applied_;
};

/// A static one without a renderer shows as a grey box among the window's debugging aids.
class BoxCollider : public Collider, public MeshInstanceSource {
 public:
  /// m, full size.
  Vec3 size{1, 1, 1};
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<BoxCollider>& b);
  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addMeshInstance(*this, transform()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  void describeInstance(MeshInstanceDesc& desc) override;

 protected:
  bool hasShape(const ShapeDesc& applied) const override;

 private:
  RenderHandle drawn_ = 0;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<SphereCollider>& b);

 protected:
  bool hasShape(const ShapeDesc& applied) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  /// 0 along x, 1 along y, 2 along z.
  int direction = 1;
  ShapeDesc shape() const override;
  static void describe(ClassBuilder<CapsuleCollider>& b);

 protected:
  bool hasShape(const ShapeDesc& applied) const override;

 protected:
  Quat shapeRotation() const override;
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

 protected:
  bool shapeFollowsFields() const override { return false; }
};

/// A height-field ground: `resolution` x `resolution` samples over `size` (x, max height, z),
/// the first sample at the object's origin (plus `center`), columns along +X, rows along +Z.
/// Heights come from `heights` (0..1, row by row) when given, else from the built-in rolling
/// hills with `hillSeed`, so a map-sized terrain needs no data file. Always static.
class TerrainCollider : public Collider {
 public:
  int resolution = 129;
  /// m.
  Vec3 size{1000, 40, 1000};
  std::vector<float> heights;
  int hillSeed = 0;
  ShapeDesc shape() const override;
  /// Ground height (m, world) under a world point, from the samples as the collider has them;
  /// off the terrain, the height at the nearest edge.
  float heightAt(Vec3 worldPoint) const;
  /// The samples (0..1, row by row) as the collider uses them: `heights`, or the hills.
  const std::vector<float>& samples() const;
  static void describe(ClassBuilder<TerrainCollider>& b);

 protected:
  bool staticOnly() const override { return true; }
  bool shapeFollowsFields() const override { return false; }

 private:
  // The samples of the last build, made from the fields then.
  mutable std::vector<float> samples_;
  mutable int sampleResolution_ = 0;
};

}  // namespace snow
