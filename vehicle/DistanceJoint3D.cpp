/*
 * Holds a body at Distance from Anchor: each physics step first puts it back on the sphere around
 * the anchor, then rebuilds its velocity without the part along the rod.
 */
#include "vehicle/DistanceJoint3D.h"

#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace snow {

void DistanceJoint3D::describe(ClassBuilder<DistanceJoint3D>& b) {
  b.field("Anchor", &DistanceJoint3D::Anchor)
      .field("DetermineDistanceOnStart", &DistanceJoint3D::DetermineDistanceOnStart)
      .field("Distance", &DistanceJoint3D::Distance)
      .field("Spring", &DistanceJoint3D::Spring)
      .field("Damper", &DistanceJoint3D::Damper);
}

void DistanceJoint3D::onCreate() { body_ = getComponent<Rigidbody>(); }

void DistanceJoint3D::onFirstFrame() {
  if (DetermineDistanceOnStart && Anchor) Distance = distance(body_->position(), Anchor->position());
}

void DistanceJoint3D::onPhysicsStep() {
  Rigidbody& b = *body_;
  Vec3 d = b.position() - Anchor->position();
  float len = d.length();
  Vec3 dir = d.normalized();
  // dir points from anchor to body: at length 3 with Distance 2 the body moves 1 toward the
  // anchor.
  b.setPosition(b.position() + dir * (Distance - len));
  Vec3 t = b.velocity() + scene().physics().gravity() * Spring;
  Vec3 across = t - dir * dot(t, dir);
  // With Damper 5 and a 0.02 s step, the velocity is divided by 1.1.
  b.setVelocity(across / (1 + Damper * time().fixedDeltaTime()));
}

}  // namespace snow
