/*
 * Works out where a transform, or a point on it, is drawn: the shift of the nearest shifted object
 * at or above it is applied to the real pose, and a placed pose counts only when there is no such
 * shift.
 */
#include "platform/physics/drawn_poses.h"

#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

const DrawnPoses::Shift* DrawnPoses::carrier(const Transform& t) const {
  if (shifts_.empty()) return nullptr;
  for (const Transform* p = &t; p; p = p->parent())
    if (auto it = shifts_.find(&p->sceneObject()); it != shifts_.end()) return &it->second;
  return nullptr;
}

Pose DrawnPoses::pose(const Transform& t) const {
  Pose real{t.position(), t.rotation()};
  if (empty()) return real;
  if (const Shift* s = carrier(t))
    return {s->rotation * real.position + s->position, (s->rotation * real.rotation).normalized()};
  if (auto it = placed_.find(&t.sceneObject()); it != placed_.end()) return it->second;
  return real;
}

// Placed poses play no part here: without a carrier the point stays real.
Vec3 DrawnPoses::point(const Transform& t, Vec3 p) const {
  const Shift* s = carrier(t);
  return s ? s->rotation * p + s->position : p;
}

}  // namespace snow
