#include "platform/render/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"

namespace snow {

namespace {
// 1/s: how fast the camera moves back out and down once an obstacle has gone, and how fast it
// rises over one.
constexpr float kRecovery = 1.5f, kPitchRaise = 6;
// rad: the steepest it looks down on the target; m: no obstacle.
constexpr float kMaxPitch = 80 * kDeg2Rad, kNoLimit = 1e9f;
// rad per try: how the camera rises over the target's own rig when it would stand inside it.
constexpr float kRiseStep = 2 * kDeg2Rad;
}  // namespace

void FollowCamera::describe(ClassBuilder<FollowCamera>& b) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("damping", &FollowCamera::damping)
      .field("clearance", &FollowCamera::clearance)
      .operation("Snap", &FollowCamera::snap);
}

Vec3 FollowCamera::targetHeading() const {
  Vec3 f = target->forward();
  Vec3 flat{f.x, 0, f.z};
  if (flat.lengthSquared() > 1e-4f) lastHeading_ = flat.normalized();
  return lastHeading_;
}

Vec3 FollowCamera::desiredPosition() const {
  Transform* t = target.get();
  if (!t) return transform().position();
  return t->position() - targetHeading() * distance + Vec3::up() * height;
}

float FollowCamera::freeLength(Vec3 from, Vec3 wanted) const {
  Vec3 way = wanted - from;
  float length = way.length();
  if (!(length > 1e-4f) || !scene().hasPhysics()) return length;
  PhysicsScene& physics = scene().physics();
  QueryFilter filter;
  filter.hitTriggers = false;
  // The target's own colliders (its body, wheels, a trailer behind it) never block the view.
  Transform* rig = target->root();
  for (const RaycastHit& hit : physics.world().raycastAll(from, way / length, length, filter)) {
    auto* c = dynamic_cast<Collider*>(physics.componentOf(hit.userData));
    if (c && c->transform().root() == rig) continue;
    return std::max(0.0f, hit.distance - std::max(0.0f, clearance));
  }
  return length;
}

bool FollowCamera::insideRig(Vec3 p) const {
  float margin = std::max(0.0f, clearance);
  for (const BoxCollider* c : target->root()->sceneObject().getComponentsInChildren<BoxCollider>()) {
    if (c->isTrigger) continue;
    Vec3 local = c->transform().inverseTransformPoint(p) - c->center;
    Vec3 half = c->size * 0.5f;
    if (std::fabs(local.x) < half.x + margin && std::fabs(local.y) < half.y + margin &&
        std::fabs(local.z) < half.z + margin)
      return true;
  }
  return false;
}

void FollowCamera::place(float k, float dt) {
  Transform& t = *target;
  Vec3 wantedHeading = targetHeading();
  if (k >= 1) {
    heading_ = wantedHeading;
    pivotHeight_ = t.position().y;
  } else {
    Vec3 h = lerp(heading_, wantedHeading, k);
    // Half a turn at once (a vehicle set down facing the other way) has no halfway heading.
    if (h.lengthSquared() < 1e-6f) h = Vec3{-heading_.z, 0, heading_.x};
    heading_ = h.normalized();
    pivotHeight_ += (t.position().y - pivotHeight_) * k;
  }
  Vec3 look = t.position();
  Vec3 pivot{look.x, pivotHeight_, look.z};
  float full = std::hypot(distance, height);
  float basePitch = std::atan2(height, distance);
  auto wantedAt = [&](float pitch) {
    return pivot + (Vec3::up() * std::sin(pitch) - heading_ * std::cos(pitch)) * full;
  };
  // Blocked from behind (a wall at the tail): the camera stays on the vehicle's side of the
  // obstacle and keeps its distance by swinging up over the vehicle, looking down on it.
  float room = kNoLimit;  // m on the ground from the target to where the camera may go
  if (float hit = freeLength(look, wantedAt(basePitch)) + std::max(0.0f, clearance); hit < full)
    room = std::max(0.0f, hit * std::cos(basePitch) - std::max(0.0f, clearance));
  float wantPitch = basePitch;
  if (room < full * std::cos(basePitch)) wantPitch = std::acos(std::clamp(room / full, std::cos(kMaxPitch), 1.0f));
  if (pitch_ < 0 || k >= 1) {
    pitch_ = wantPitch;
  } else {
    float rate = wantPitch > pitch_ ? kPitchRaise : kRecovery;
    pitch_ += (wantPitch - pitch_) * (1.0f - std::exp(-rate * dt));
  }
  Vec3 wanted = wantedAt(pitch_);
  float reach = (wanted - look).length();
  // Pulled in at once (never beyond the obstacle for a frame), eased out once it is gone.
  float free = std::min(freeLength(look, wanted), room / std::max(std::cos(pitch_), 1e-3f));
  if (boom_ < 0 || k >= 1 || free < boom_) boom_ = free;
  else boom_ += (free - boom_) * (1.0f - std::exp(-kRecovery * dt));
  boom_ = std::min(boom_, reach);
  Vec3 p = reach > 1e-4f ? look + (wanted - look) * (boom_ / reach) : wanted;
  // Its own rig never blocks the view, but the camera never stands inside it either (a trailer
  // swung round beside the cab): it rises over it, at once.
  while (pitch_ < kMaxPitch && insideRig(p)) {
    pitch_ = std::min(kMaxPitch, pitch_ + kRiseStep);
    Vec3 w = wantedAt(pitch_);
    float r = (w - look).length();
    p = r > 1e-4f ? look + (w - look) * (std::min(boom_, r) / r) : w;
  }
  if (!p.isFinite()) return;
  transform().setPosition(p);
  if ((look - p).lengthSquared() > 1e-6f) transform().lookAt(look);
}

void FollowCamera::snap() {
  if (!target.get()) return;
  place(1, 0);
  snapNext_ = false;
}

void FollowCamera::onAfterFrame() {
  if (!target.get()) return;
  if (snapNext_ || !(damping > 0) || !std::isfinite(damping) || !heading_.isFinite()) return snap();
  // Frame-rate independent: the same share of the swing closes per second at any frame time.
  float dt = time().deltaTime();
  place(1.0f - std::exp(-damping * dt), dt);
}

}  // namespace snow
