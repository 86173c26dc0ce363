#pragma once
#include "platform/component_type.h"
#include "platform/routine.h"

namespace snow {

class Collider;
class Material;
class Rope;
class RopeRenderer;

/// The winch cable: a rope from the crane to the hook, built when the hook is taken, wound and
/// paid out through the rope's cursor, drawn as a tube.
class GrapplingHook : public Component {
 public:
  /// m between the rope's points.
  static constexpr float kResolution = 0.5f;
  /// kg of a point of the rope, as its control points ask.
  static constexpr float kPointMass = 0.1f;
  /// N the cable pulls with at most: enough to drag a loose hook home, while the winch's own
  /// pull hauls the vehicle.
  static constexpr float kMaxTension = 200;

  /// The hook's collider: the rope's end is pinned to it.
  Ref<Collider> myHook;
  /// The collider the rope's start is pinned to (the vehicle's).
  Ref<Collider> character;
  /// m/s, how fast the rope is wound or paid out.
  float hookExtendRetractSpeed = 2;
  Ref<Material> material;
  /// m, the cable's radius.
  float section = 0.02f;
  Ref<Rope> _rope;
  Ref<RopeRenderer> _renderer;

  static void describe(ClassBuilder<GrapplingHook>& b);
  void onCreate() override;
  void onDestroyed() override;

  void LaunchHook();
  void DetachHook();
  void pullRopeBack();
  void releaseRope();
  /// m, the rope's unstretched length (0 without a rope).
  float restLength() const;
  bool hasRope() const;

 private:
  Routine launch();
};

}  // namespace snow
