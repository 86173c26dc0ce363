#include "platform/render/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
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
      .field("fieldOfView", &FollowCamera::fieldOfView, rule::range(0, 179))
      .operation("Snap", &FollowCamera::snap);
}

void FollowCamera::onActivate() {
  snapNext_ = true;
  if (fieldOfView > 0 && fieldOfView < 180)
    if (Camera* c = getComponent<Camera>()) c->fieldOfView = fieldOfView;
}

Vec3 FollowCamera::headingOf(Swing& s, Quat rotation) {
  Vec3 f = rotation * Vec3::forward();
  Vec3 flat{f.x, 0, f.z};
  if (flat.lengthSquared() > 1e-4f) s.lastHeading = flat.normalized();
  return s.lastHeading;
}

Vec3 FollowCamera::desiredPosition() const {
  Transform* t = target.get();
  if (!t) return transform().position();
  return t->position() - headingOf(swing_, t->rotation()) * distance + Vec3::up() * height;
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

std::optional<Pose> FollowCamera::place(Swing& s, const Pose& target, float k, float dt) const {
  Vec3 wantedHeading = headingOf(s, target.rotation);
  if (k >= 1) {
    s.heading = wantedHeading;
    s.pivotHeight = target.position.y;
  } else {
    Vec3 h = lerp(s.heading, wantedHeading, k);
    // Half a turn at once (a vehicle set down facing the other way) has no halfway heading.
    if (h.lengthSquared() < 1e-6f) h = Vec3{-s.heading.z, 0, s.heading.x};
    s.heading = h.normalized();
    s.pivotHeight += (target.position.y - s.pivotHeight) * k;
  }
  Vec3 look = target.position;
  Vec3 pivot{look.x, s.pivotHeight, look.z};
  float full = std::hypot(distance, height);
  float basePitch = std::atan2(height, distance);
  auto wantedAt = [&](float pitch) {
    return pivot + (Vec3::up() * std::sin(pitch) - s.heading * std::cos(pitch)) * full;
  };
  // Blocked from behind (a wall at the tail): the camera stays on the vehicle's side of the
  // obstacle and keeps its distance by swinging up over the vehicle, looking down on it.
  float room = kNoLimit;  // m on the ground from the target to where the camera may go
  if (float hit = freeLength(look, wantedAt(basePitch)) + std::max(0.0f, clearance); hit < full)
    room = std::max(0.0f, hit * std::cos(basePitch) - std::max(0.0f, clearance));
  float wantPitch = basePitch;
  if (room < full * std::cos(basePitch)) wantPitch = std::acos(std::clamp(room / full, std::cos(kMaxPitch), 1.0f));
  if (s.pitch < 0 || k >= 1) {
    s.pitch = wantPitch;
  } else {
    float rate = wantPitch > s.pitch ? kPitchRaise : kRecovery;
    s.pitch += (wantPitch - s.pitch) * (1.0f - std::exp(-rate * dt));
  }
  Vec3 wanted = wantedAt(s.pitch);
  float reach = (wanted - look).length();
  // Pulled in at once (never beyond the obstacle for a frame), eased out once it is gone.
  float free = std::min(freeLength(look, wanted), room / std::max(std::cos(s.pitch), 1e-3f));
  if (s.boom < 0 || k >= 1 || free < s.boom) s.boom = free;
  else s.boom += (free - s.boom) * (1.0f - std::exp(-kRecovery * dt));
  s.boom = std::min(s.boom, reach);
  Vec3 p = reach > 1e-4f ? look + (wanted - look) * (s.boom / reach) : wanted;
  // Its own rig never blocks the view, but the camera never stands inside it either (a trailer
  // swung round beside the cab): it rises over it, at once.
  while (s.pitch < kMaxPitch && insideRig(p)) {
    s.pitch = std::min(kMaxPitch, s.pitch + kRiseStep);
    Vec3 w = wantedAt(s.pitch);
    float r = (w - look).length();
    p = r > 1e-4f ? look + (w - look) * (std::min(s.boom, r) / r) : w;
  }
  if (!p.isFinite()) return std::nullopt;
  Pose out{p, transform().rotation()};
  if ((look - p).lengthSquared() > 1e-6f) out.rotation = Quat::lookRotation(look - p, Vec3::up());
  return out;
}

void FollowCamera::snap() {
  Transform* t = target.get();
  if (!t) return;
  Pose at{t->position(), t->rotation()};
  if (std::optional<Pose> p = place(swing_, at, 1, 0)) {
    transform().setPosition(p->position);
    transform().setRotation(p->rotation);
  }
  snapNext_ = false;
}

void FollowCamera::onDeactivate() {
  if (scene().hasPhysics()) scene().physics().drawFollowerAt(sceneObject(), std::nullopt);
}

void FollowCamera::onAfterFrame() {
  Transform* t = target.get();
  bool snaps = snapNext_ || !(damping > 0) || !std::isfinite(damping) || !swing_.heading.isFinite();
  // Frame-rate independent: the same share of the swing closes per second at any frame time.
  float dt = time().deltaTime();
  float k = snaps ? 1 : 1.0f - std::exp(-damping * dt);
  if (!t) {
    if (scene().hasPhysics()) scene().physics().drawFollowerAt(sceneObject(), std::nullopt);
    return;
  }
  if (snaps) snap();
  else if (std::optional<Pose> p = place(swing_, {t->position(), t->rotation()}, k, dt)) {
    transform().setPosition(p->position);
    transform().setRotation(p->rotation);
  }
  if (!scene().hasPhysics()) return;
  // Game logic sees the camera behind the target where it is; the picture shows it behind the
  // target where it is drawn, which leaves a step of motion out.
  PhysicsScene& physics = scene().physics();
  Pose drawnTarget = physics.drawnPoses(time().physicsShare()).pose(*t);
  std::optional<Pose> drawn = place(drawnSwing_, drawnTarget, snaps ? 1 : k, dt);
  physics.drawFollowerAt(sceneObject(), drawn);
}

}  // namespace snow
