/*
 * Keeps a physics-world rope in step with the component that describes it. `build` turns the
 * control points and anchors into a RopeDesc and stores the id the world gives back; the other
 * methods do nothing or return empty values while that id is empty. `linkBodies` and
 * `onPhysicsStep` then repair the two pins as anchors move or their bodies come and go.
 * `onPhysicsStep` also saves the points in `before_`, which `drawnPoints` blends with the current
 * ones.
 */
#include "platform/physics/rope.h"

#include <cmath>

#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

namespace snow {

void Rope::describe(ClassBuilder<Rope>& b) {
  b.field("controlPoints", &Rope::controlPoints)
      .field("resolution", &Rope::resolution)
      .field("mass", &Rope::mass)
      .field("maxTension", &Rope::maxTension)
      .field("damping", &Rope::damping)
      .field("startAnchor", &Rope::startAnchor)
      .field("startOffset", &Rope::startOffset)
      .field("endAnchor", &Rope::endAnchor)
      .field("endOffset", &Rope::endOffset)
      .operation("Build", &Rope::build)
      .operation("Clear", &Rope::clear)
      .operation("SetRestLength", &Rope::setRestLength)
      .value("restLength", [](const Rope& r) { return r.restLength(); })
      .value("length", [](const Rope& r) { return r.length(); })
      .check([](const Rope& r, std::vector<FieldProblem>& problems) {
        // Written as !(x > 0) so that NaN is reported too; x <= 0 would let it through.
        if (!(r.resolution > 0)) problems.push_back({"resolution", "must be more than 0 m"});
        if (!(r.mass > 0)) problems.push_back({"mass", "must be more than 0 kg"});
        if (!(r.maxTension > 0)) problems.push_back({"maxTension", "must be more than 0 N"});
      });
}

PhysicsWorld* Rope::world() const { return scene().hasPhysics() ? &scene().physics().world() : nullptr; }

void Rope::onActivate() { scene().physics().addLink(*this); }

void Rope::onDeactivate() {
  // The rope goes first, while its id can still be used; the link is then removed if the scene
  // still has physics.
  clear();
  if (scene().hasPhysics()) scene().physics().removeLink(*this);
}

void Rope::onDestroyed() { onDeactivate(); }

RopePin Rope::pinFor(const Transform* anchor, Vec3 offset) const {
  if (!anchor) return RopePin::free();
  Vec3 at = anchor->transformPoint(offset);
  // The nearest ancestor with a live body wins, and the point is stored in that body's space: a
  // body at (5,0,0), unrotated, with the point at (5,0,1) gives (0,0,1). Inactive bodies are
  // passed over.
  for (const Transform* t = anchor; t; t = t->parent())
    if (Rigidbody* rb = t->sceneObject().getComponent<Rigidbody>(); rb && rb->hasBody())
      return RopePin::onBody(rb->id(), rb->rotation().inverse() * (at - rb->position()));
  return RopePin::world(at);
}

void Rope::build() {
  clear();
  PhysicsWorld& w = scene().physics().world();
  RopeDesc d;
  for (Vec3 p : controlPoints) d.path.push_back(transform().transformPoint(p));
  d.resolution = PhysicsScene::positive(*this, "resolution", resolution, 0.05f);
  d.mass = PhysicsScene::positive(*this, "mass", mass, PhysicsScene::kMinMass);
  d.maxTension = PhysicsScene::positive(*this, "maxTension", maxTension, 1);
  d.damping = std::isfinite(damping) && damping >= 0 ? damping : 0;
  d.start = pinFor(startAnchor.get(), startOffset);
  d.end = pinFor(endAnchor.get(), endOffset);
  // The old rope is already gone here, so a refused build leaves none.
  if (d.path.size() < 2) {
    PhysicsScene::refuse(*this, "controlPoints", "a rope needs at least two control points");
    return;
  }
  id_ = w.createRope(d);
  before_.clear();
}

void Rope::clear() {
  PhysicsWorld* w = world();
  // The world may have dropped the rope already, hence the check before destroying; a second call
  // does nothing.
  if (w && id_ && w->isValid(id_)) w->destroyRope(id_);
  id_ = {};
  before_.clear();
}

bool Rope::linkBodies() {
  PhysicsWorld* w = world();
  if (!w || !id_) return false;
  // An anchor's body that left the world let go of its end: it holds it again on its return.
  for (int end = 0; end < 2; ++end) {
    const Transform* anchor = end == 0 ? startAnchor.get() : endAnchor.get();
    if (anchor && w->ropePin(id_, end).kind == RopePin::Kind::Free)
      w->setRopePin(id_, end, pinFor(anchor, end == 0 ? startOffset : endOffset));
  }
  return true;
}

void Rope::onPhysicsStep() {
  PhysicsWorld* w = world();
  if (!w || !id_) return;
  w->ropePoints(id_, before_);
  // Ends held in the world follow their anchors; a body carries its own.
  for (int end = 0; end < 2; ++end) {
    const Transform* anchor = end == 0 ? startAnchor.get() : endAnchor.get();
    RopePin pin = w->ropePin(id_, end);
    if (!anchor || pin.kind != RopePin::Kind::World) continue;
    Vec3 at = anchor->transformPoint(end == 0 ? startOffset : endOffset);
    // Goes through `pinFor` again rather than just moving the point, so an anchor that has since
    // gained a body becomes a body pin.
    if (!(at == pin.point)) w->setRopePin(id_, end, pinFor(anchor, end == 0 ? startOffset : endOffset));
  }
}

float Rope::restLength() const {
  PhysicsWorld* w = world();
  return w && id_ ? w->ropeRestLength(id_) : 0;
}

void Rope::setRestLength(float length) {
  PhysicsWorld* w = world();
  if (!w || !id_) return;
  // Tested before the clamp, because std::max(0.0f, NaN) gives 0 and would wind the rope right in.
  if (!std::isfinite(length)) return PhysicsScene::refuse(*this, "restLength", "must be a finite number");
  w->setRopeRestLength(id_, std::max(0.0f, length));
}

float Rope::length() const {
  PhysicsWorld* w = world();
  return w && id_ ? w->ropeLength(id_) : 0;
}

Vec3 Rope::pull(int end) const {
  PhysicsWorld* w = world();
  return w && id_ ? w->ropeForce(id_, end) : Vec3{};
}

void Rope::drawnPoints(float share, std::vector<Vec3>& out) const {
  out.clear();
  PhysicsWorld* w = world();
  if (!w || !id_) return;
  w->ropePoints(id_, out);
  // Before the first step after `build` there is nothing to blend from, so the current points are
  // used as they are. Otherwise x = 1 before and 2 now, at share 0.25, gives 1.25.
  if (before_.size() != out.size()) return;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = lerp(before_[i], out[i], share);
}

}  // namespace snow
