#include "vehicle/WheelAlign.h"

#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace snow {

void WheelAlign::describe(ClassBuilder<WheelAlign>& b) { b.field("Wheel", &WheelAlign::Wheel, rule::required()); }

void WheelAlign::onFrame() {
  WheelCollider& w = *Wheel;
  Transform& wt = w.transform();
  if (w.id()) {
    // The physics step has cast this wheel's ray already: its wheel sits where that contact put
    // it (full travel down in the air), so no second ray is cast every frame.
    // Its turn follows the body, its steering and its spin: a model that only spun kept the
    // heading it was built with and showed its edge once the truck turned.
    transform().setPosition(w.state().center);
    transform().setRotation(w.state().rotation);
    return;
  }
  Vec3 centre = wt.position();
  Vec3 up = wt.up();
  // The vehicle's own colliders are not ground: its layer is left out of the ray.
  int ownLayer = w.sceneObject().layer;
  std::uint32_t mask = ownLayer == 0 ? kAllLayers : ~(1u << ownLayer);
  auto hit = scene().physics().raycast(centre, -up, w.suspensionDistance + w.radius, mask);
  if (hit) transform().setPosition(hit->point + up * w.radius);
  else transform().setPosition(centre - up * w.suspensionDistance);
  transform().rotateLocal(Vec3::right(), w.rpm() / 60 * 360 * time().deltaTime());
}

}  // namespace snow
