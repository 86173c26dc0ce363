#include "platform/render/follow_camera.h"

#include <cmath>

#include "platform/engine.h"

namespace snow {

void FollowCamera::describe(ClassBuilder<FollowCamera>& b) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("damping", &FollowCamera::damping)
      .operation("Snap", &FollowCamera::snap);
}

Vec3 FollowCamera::heading() const {
  Vec3 f = target->forward();
  Vec3 flat{f.x, 0, f.z};
  if (flat.lengthSquared() > 1e-4f) lastHeading_ = flat.normalized();
  return lastHeading_;
}

Vec3 FollowCamera::desiredPosition() const {
  Transform* t = target.get();
  if (!t) return transform().position();
  return t->position() - heading() * distance + Vec3::up() * height;
}

void FollowCamera::snap() {
  Transform* t = target.get();
  if (!t) return;
  transform().setPosition(desiredPosition());
  transform().lookAt(t->position());
  snapNext_ = false;
}

void FollowCamera::onAfterFrame() {
  Transform* t = target.get();
  if (!t) return;
  if (snapNext_ || !(damping > 0) || !std::isfinite(damping)) return snap();
  // Frame-rate independent: the same share of the gap closes per second at any frame time.
  float k = 1.0f - std::exp(-damping * time().deltaTime());
  Vec3 p = lerp(transform().position(), desiredPosition(), k);
  if (!p.isFinite()) return snap();
  transform().setPosition(p);
  transform().lookAt(t->position());
}

}  // namespace snow
