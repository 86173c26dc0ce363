/*
 * Creates a rope and its renderer on its own object, then builds, winds and clears the cable on
 * request. Launching runs as a routine that pins one end to the vehicle and the other to the hook.
 * Winding and paying out change the rest length of a built rope, and detaching clears the rope and
 * hides it. The created parts are kept in references shared by all these methods.
 */
#include "vehicle/GrapplingHook.h"

#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/rope.h"
#include "platform/render/rope_renderer.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {

void GrapplingHook::describe(ClassBuilder<GrapplingHook>& b) {
  b.field("myHook", &GrapplingHook::myHook, rule::required())
      .field("character", &GrapplingHook::character, rule::required())
      .field("hookExtendRetractSpeed", &GrapplingHook::hookExtendRetractSpeed, rule::minimum(0))
      .field("material", &GrapplingHook::material)
      .field("section", &GrapplingHook::section, rule::minimum(0.001))
      .field("_rope", &GrapplingHook::_rope)
      .field("_renderer", &GrapplingHook::_renderer)
      .operation("LaunchHook", &GrapplingHook::LaunchHook)
      .operation("DetachHook", &GrapplingHook::DetachHook)
      .operation("pullRopeBack", &GrapplingHook::pullRopeBack)
      .operation("releaseRope", &GrapplingHook::releaseRope)
      .value("restLength", [](const GrapplingHook& g) { return g.restLength(); });
}

void GrapplingHook::onCreate() {
  auto& rope = sceneObject().addComponent<Rope>();
  rope.resolution = kResolution;
  rope.maxTension = kMaxTension;
  _rope = &rope;
  auto& r = sceneObject().addComponent<RopeRenderer>();
  r.radius = section;
  r.textureScale = {1, 5};
  r.sharedMaterial = material;
  r.setEnabled(false);  // until there is a rope to draw
  _renderer = &r;
}

void GrapplingHook::onDestroyed() {
  if (Rope* r = _rope.get()) r->clear();
}

bool GrapplingHook::hasRope() const { return _rope && _rope->built(); }

float GrapplingHook::restLength() const { return _rope ? _rope->restLength() : 0.0f; }

void GrapplingHook::LaunchHook() { startRoutine(launch()); }

Routine GrapplingHook::launch() {
  // The build happens a frame after the call, so a detach in between can still cancel it.
  co_await nextFrame();
  Rope& rope = need(_rope, "_rope");
  Collider& hook = need(myHook, "myHook");
  Collider& start = need(character, "character");
  // The control points are in this object's own space, with the rope's start at its origin.
  Vec3 h = transform().inverseTransformPoint(hook.transform().position());
  rope.controlPoints = {Vec3{}, h};
  // A hook 5.2 m away gives 10 + 1 = 11 points and a mass of 1.1 kg. Under 0.5 m the sum is 1, so
  // the minimum of 2 keeps a point for each end.
  int points = std::max(2, static_cast<int>(h.length() / kResolution) + 1);
  rope.mass = kPointMass * static_cast<float>(points);
  // The start rides where this object sits on the vehicle; the end at the hook's own origin.
  rope.startAnchor = &start.transform();
  rope.startOffset = start.transform().inverseTransformPoint(transform().position());
  rope.endAnchor = &hook.transform();
  rope.endOffset = {};
  rope.build();
  if (RopeRenderer* r = _renderer.get()) r->setEnabled(rope.built());
}

void GrapplingHook::DetachHook() {
  // Stopping comes first: a launch still waiting for its frame would otherwise build a new rope
  // after this clear.
  stopAllRoutines();
  if (Rope* r = _rope.get()) r->clear();
  if (RopeRenderer* r = _renderer.get()) r->setEnabled(false);
}

void GrapplingHook::pullRopeBack() {
  Rope& r = need(_rope, "_rope");
  // The step is scaled by frame time, so this is meant to be called once a frame while winding: at
  // 2 m/s a 0.02 s frame takes off 0.04 m.
  if (r.built()) r.setRestLength(r.restLength() - hookExtendRetractSpeed * time().deltaTime());
}

void GrapplingHook::releaseRope() {
  Rope& r = need(_rope, "_rope");
  if (r.built()) r.setRestLength(r.restLength() + hookExtendRetractSpeed * time().deltaTime());
}

}  // namespace snow
