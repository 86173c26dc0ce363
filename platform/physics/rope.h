#pragma once
// The rope platform: a rope of point masses along control points, pinned at both ends to
// bodies or to points, whose rest length code changes while it runs (a winch's cursor).
#include <vector>

#include "platform/component_type.h"
#include "platform/physics/body_link.h"
#include "platform/physics/physics_types.h"

namespace snow {

class PhysicsWorld;

/// Built by `build` along `controlPoints` (m, in its own object's space) and simulated from
/// then on. Each end is pinned to `startAnchor` / `endAnchor` at an offset in the anchor's
/// space: to the anchor's body when it rides on one, else to the anchor's place in the world
/// (followed as it moves), or to nothing when unset. However short it is wound, the rope pulls
/// on what holds it with at most `maxTension`: a winch's own force does the hauling.
class Rope : public Component, public BodyLink {
 public:
  std::vector<Vec3> controlPoints;
  /// m between the rope's points.
  float resolution = 0.5f;
  /// kg, the whole rope.
  float mass = 1;
  /// N.
  float maxTension = 500;
  /// 1/s.
  float damping = 0.5f;
  Ref<Transform> startAnchor;
  Vec3 startOffset;
  Ref<Transform> endAnchor;
  Vec3 endOffset;

  static void describe(ClassBuilder<Rope>& b);
  void onActivate() override;
  void onDeactivate() override;
  void onDestroyed() override;
  void onPhysicsStep() override;

  /// Makes the rope along the control points now (again if it was made), unwound: its rest
  /// length is the path's length.
  void build();
  /// Removes the rope from the world; `build` makes it again.
  void clear();
  bool built() const { return id_.valid(); }
  /// m: its length unstretched (0 while not built).
  float restLength() const;
  /// The cursor: winds the rope to `length` m (at least 0).
  void setRestLength(float length);
  /// m along its points now.
  float length() const;
  /// N, world: what the rope pulled on the holder of its start (0) or end (1) in the last step.
  Vec3 pull(int end) const;
  /// m, world: where the rope's points are drawn this frame, `share` (0..1) of the way from
  /// the last step's start to its end.
  void drawnPoints(float share, std::vector<Vec3>& out) const;
  RopeId id() const { return id_; }

  bool linkBodies() override;
  void bodyLeft() override {}

 private:
  PhysicsWorld* world() const;
  RopePin pinFor(const Transform* anchor, Vec3 offset) const;
  RopeId id_;
  std::vector<Vec3> before_;  // the points as the last step found them
};

}  // namespace snow
