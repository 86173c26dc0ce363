#pragma once
// Where things are drawn this frame. Physics steps at 50 Hz and the window draws at 60: a body
// drawn where its last step left it stands still one frame in five. Drawn poses put each body
// between its last two steps' poses by the share of a step owed, and carry along what rides on
// it (children, a cab camera); what follows one (a chase camera) says where it is drawn.
// Game logic never reads these.
#include <unordered_map>

#include "platform/physics/physics_types.h"

namespace snow {

class SceneObject;
class Transform;

class DrawnPoses {
 public:
  /// How far a body's drawn pose is from its real one: drawn = shift applied to real.
  struct Shift {
    Vec3 position;
    Quat rotation;
  };

  /// World pose `t` is drawn at: its real one unless a moving body carries it.
  Pose pose(const Transform& t) const;
  /// `point` (m, world, real) where it is drawn as part of `t`.
  Vec3 point(const Transform& t, Vec3 point) const;
  bool empty() const { return shifts_.empty() && placed_.empty(); }
  /// Calls `f` with each object drawn away from where it is (what rides on it goes too).
  template <class F>
  void forEachObject(F f) const {
    for (const auto& [object, shift] : shifts_) f(*object);
    for (const auto& [object, pose] : placed_) f(*object);
  }

  /// A body on `object` is drawn shifted.
  void shift(const SceneObject& object, Shift s) { shifts_[&object] = s; }
  /// `object`, carried by no body, is drawn at `at` (world).
  void place(const SceneObject& object, const Pose& at) { placed_[&object] = at; }

 private:
  const Shift* carrier(const Transform& t) const;
  std::unordered_map<const SceneObject*, Shift> shifts_;
  std::unordered_map<const SceneObject*, Pose> placed_;
};

}  // namespace snow
