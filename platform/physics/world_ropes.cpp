// Ropes: point masses on a chain of links that only pull, pinned at their ends.
//
// Every link carries at most the rope's maximum tension, so a rope wound far shorter than the
// distance it spans stretches at that pull instead of jerking what holds it; however heavy the
// pinned body (an 8 t truck on a 1 kg rope), the pins see the links' force and no more.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace snow {
namespace {

constexpr float kParticleRadius = 0.05f;  // m: only for the solver's inertia; points do not collide
constexpr int kMaxParticles = 400;
// Solver passes over a rope's links: a chain passes a pull along one link per pass, and ten
// (the world's default) leave a 30-link rope hanging visibly longer than its rest length.
constexpr int kRopeIterations = 20;

float pathLength(const std::vector<Vec3>& path) {
  float sum = 0;
  for (std::size_t i = 1; i < path.size(); ++i) sum += (path[i] - path[i - 1]).length();
  return sum;
}

// The point `along` metres down the path.
Vec3 pointAlong(const std::vector<Vec3>& path, float along) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    float piece = (path[i] - path[i - 1]).length();
    if (along <= piece || i + 1 == path.size())
      return piece > 0 ? lerp(path[i - 1], path[i], std::clamp(along / piece, 0.0f, 1.0f)) : path[i];
    along -= piece;
  }
  return path.back();
}

}  // namespace

btRigidBody* PhysicsWorld::Impl::holder(const RopePin& p, btVector3& pivot) {
  pivot = toBt(p.point);
  if (p.kind == RopePin::Kind::Free) return nullptr;
  if (p.kind == RopePin::Kind::World) return anchor.get();
  BodyRec* b = bodies.get(p.body);
  if (!b) return nullptr;
  pivot = toBt(p.point - b->com);
  return b->rigid.get();
}

btVector3 PhysicsWorld::Impl::pinPoint(const RopePinRec& slot) const {
  const btPoint2PointConstraint& c = *slot.constraint;
  return c.getRigidBodyB().getCenterOfMassTransform() * c.getPivotInB();
}

btVector3 PhysicsWorld::Impl::pinVelocity(const RopePinRec& slot, const btVector3& at) const {
  const btRigidBody& h = slot.constraint->getRigidBodyB();
  return h.getVelocityInLocalPoint(at - h.getCenterOfMassPosition());
}

bool PhysicsWorld::Impl::pin(RopeId id, RopeRec& r, int end, const RopePin& p) {
  unpin(id, r, end);
  RopePinRec& slot = r.pins[static_cast<std::size_t>(end)];
  btRigidBody& particle = end == 0 ? *r.particles.front() : *r.particles.back();
  btVector3 pivot;
  btRigidBody* held = holder(p, pivot);
  if (p.kind != RopePin::Kind::Free && !held) return false;
  if (p.kind == RopePin::Kind::Body) {
    BodyRec* b = bodies.get(p.body);
    if (std::find(b->ropes.begin(), b->ropes.end(), id) == b->ropes.end()) b->ropes.push_back(id);
  }
  slot.pin = p;
  if (held) {
    slot.constraint = std::make_unique<btPoint2PointConstraint>(particle, *held, btVector3(0, 0, 0), pivot);
    slot.constraint->setJointFeedback(slot.feedback.get());
    slot.constraint->setOverrideNumSolverIterations(kRopeIterations);
    world->addConstraint(slot.constraint.get(), true);
    particle.activate(true);
    if (held != anchor.get()) held->activate(true);
  }
  rebuildSpan(r);
  return true;
}

void PhysicsWorld::Impl::rebuildSpan(RopeRec& r) {
  if (r.span) world->removeConstraint(r.span.get());
  r.span.reset();
  *r.spanFeedback = btJointFeedback{};
  btVector3 pa, pb;
  btRigidBody* a = holder(r.pins[0].pin, pa);
  btRigidBody* b = holder(r.pins[1].pin, pb);
  // Both ends in the world, or on one body: nothing to pull apart.
  if (!a || !b || a == b) return;
  r.span = std::make_unique<DistanceConstraint>(*a, *b, pa, pb, r.restLength, true, r.desc.maxTension);
  r.span->setJointFeedback(r.spanFeedback.get());
  world->addConstraint(r.span.get(), true);
}

// Before each step: a rope held at both ends and wound shorter than the distance between them
// is taut, its pull carried by the span alone; wound longer, its chain takes the rest length
// and hangs.
void PhysicsWorld::Impl::fitRopes() {
  ropes.forEach([&](RopeId, RopeRec& r) {
    float length = r.restLength;
    btVector3 a, b;
    r.taut = false;
    if (r.pins[0].constraint && r.pins[1].constraint) {
      a = pinPoint(r.pins[0]);
      b = pinPoint(r.pins[1]);
      float apart = (a - b).length();
      r.taut = r.restLength < apart;
      if (r.taut) length = apart;
    }
    if (r.span) r.span->setRest(r.restLength);
    float link = length / static_cast<float>(r.links.size());
    // A taut rope's pull and weight are the span's business, and its points are laid straight
    // after the step: a straight chain held at both ends would carry any tension at all.
    for (auto& c : r.links) {
      c->setRest(link);
      c->setEnabled(!r.taut);
    }
    for (RopePinRec& slot : r.pins)
      if (slot.constraint) slot.constraint->setEnabled(!r.taut);
    btVector3 g = r.taut ? btVector3(0, 0, 0) : toBt(gravity);
    for (auto& p : r.particles) p->setGravity(g);
  });
}

// After each step: a taut rope lies straight from holder to holder. Its own weight would bow
// it by millimetres at its tension, but a chain that long does not settle that straight in a
// step's solver passes: its points are laid on the line instead, moving as the ends move.
void PhysicsWorld::Impl::layTautRopes() {
  ropes.forEach([&](RopeId, RopeRec& r) {
    if (!r.taut) return;
    btVector3 a = pinPoint(r.pins[0]), b = pinPoint(r.pins[1]);
    btVector3 va = pinVelocity(r.pins[0], a), vb = pinVelocity(r.pins[1], b);
    auto last = static_cast<float>(r.particles.size() - 1);
    for (std::size_t i = 0; i < r.particles.size(); ++i) {
      float t = static_cast<float>(i) / last;
      btRigidBody& p = *r.particles[i];
      btTransform at(btQuaternion::getIdentity(), a.lerp(b, t));
      p.setWorldTransform(at);
      p.setInterpolationWorldTransform(at);
      p.setLinearVelocity(va.lerp(vb, t));
      world->updateSingleAabb(&p);
    }
  });
}

void PhysicsWorld::Impl::unpin(RopeId id, RopeRec& r, int end) {
  RopePinRec& slot = r.pins[static_cast<std::size_t>(end)];
  if (slot.constraint) world->removeConstraint(slot.constraint.get());
  slot.constraint.reset();
  *slot.feedback = btJointFeedback{};
  if (slot.pin.kind == RopePin::Kind::Body) {
    const RopePinRec& other = r.pins[static_cast<std::size_t>(1 - end)];
    bool stillHeld = other.pin.kind == RopePin::Kind::Body && other.pin.body == slot.pin.body;
    if (BodyRec* b = bodies.get(slot.pin.body); b && !stillHeld) std::erase(b->ropes, id);
  }
  slot.pin = RopePin::free();
  rebuildSpan(r);
}

void PhysicsWorld::Impl::refreshRopePins(BodyRec& b) {
  for (RopeId id : b.ropes) {
    RopeRec* r = ropes.get(id);
    if (!r) continue;
    for (RopePinRec& slot : r->pins)
      if (slot.constraint && slot.pin.kind == RopePin::Kind::Body && bodies.get(slot.pin.body) == &b)
        slot.constraint->setPivotB(toBt(slot.pin.point - b.com));
    rebuildSpan(*r);
  }
}

RopeId PhysicsWorld::createRope(const RopeDesc& d) {
  Impl& w = *impl_;
  auto refuse = [&](std::string_view problem) {
    w.warnWorld("createRope", problem);
    return RopeId{};
  };
  if (d.path.size() < 2) return refuse("a rope needs a path of at least two points");
  for (Vec3 p : d.path)
    if (!isFinite(p)) return refuse(Impl::kNotFinite);
  if (!std::isfinite(d.resolution) || !std::isfinite(d.restLength) || !std::isfinite(d.mass) ||
      !std::isfinite(d.maxTension) || !std::isfinite(d.damping) || !isFinite(d.start.point) || !isFinite(d.end.point))
    return refuse(Impl::kNotFinite);
  if (d.resolution <= 0 || d.mass <= 0 || d.maxTension <= 0 || d.damping < 0)
    return refuse("a rope's resolution, mass and maximum tension must be above 0, its damping at least 0");
  for (const RopePin* p : {&d.start, &d.end})
    if (p->kind == RopePin::Kind::Body && !w.bodies.contains(p->body))
      return refuse("a rope is pinned to a body that does not exist");
  float length = pathLength(d.path);
  int segments = std::clamp(static_cast<int>(std::ceil(length / d.resolution)), 1, kMaxParticles - 1);

  RopeRec rec;
  rec.desc = d;
  rec.restLength = d.restLength >= 0 ? d.restLength : length;
  rec.shape = std::make_unique<btSphereShape>(kParticleRadius);
  float mass = d.mass / static_cast<float>(segments + 1);
  btVector3 inertia(0, 0, 0);
  rec.shape->calculateLocalInertia(mass, inertia);
  float damping = std::clamp(1.0f - std::exp(-d.damping), 0.0f, 0.999f);
  for (int i = 0; i <= segments; ++i) {
    Vec3 at = pointAlong(d.path, length * static_cast<float>(i) / static_cast<float>(segments));
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rec.shape.get(), inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), toBt(at));
    auto p = std::make_unique<btRigidBody>(info);
    p->setAngularFactor(0);
    p->setDamping(damping, 0);
    // Seen by no pair filter, ray or event: its user index names none of the world's records.
    p->setUserIndex(kNoObject);
    w.world->addRigidBody(p.get(), 0, 0);
    rec.particles.push_back(std::move(p));
  }
  float link = rec.restLength / static_cast<float>(segments);
  for (std::size_t i = 0; i + 1 < rec.particles.size(); ++i) {
    auto c = std::make_unique<DistanceConstraint>(*rec.particles[i], *rec.particles[i + 1], btVector3(0, 0, 0),
                                                  btVector3(0, 0, 0), link, true, d.maxTension);
    c->setOverrideNumSolverIterations(kRopeIterations);
    w.world->addConstraint(c.get(), true);
    rec.links.push_back(std::move(c));
  }
  RopeId id = w.ropes.add(std::move(rec));
  RopeRec& r = *w.ropes.get(id);
  w.pin(id, r, 0, d.start);
  w.pin(id, r, 1, d.end);
  return id;
}

void PhysicsWorld::destroyRope(RopeId id) {
  Impl& w = *impl_;
  RopeRec* r = w.ropes.get(id);
  if (!r)
    return w.warn(kRopeSubject, id.index, id.generation, "destroyRope", Impl::describe("rope", id), "no such rope");
  w.unpin(id, *r, 0);
  w.unpin(id, *r, 1);
  if (r->span) w.world->removeConstraint(r->span.get());
  for (auto& c : r->links) w.world->removeConstraint(c.get());
  for (auto& p : r->particles) w.world->removeRigidBody(p.get());
  w.ropes.remove(id);
}

bool PhysicsWorld::isValid(RopeId id) const { return impl_->ropes.contains(id); }

float PhysicsWorld::ropeRestLength(RopeId id) const {
  const RopeRec* r = impl_->ropes.get(id);
  return r ? r->restLength : 0;
}

void PhysicsWorld::setRopeRestLength(RopeId id, float length) {
  RopeRec* r = impl_->ropes.get(id);
  if (!r)
    return impl_->warn(kRopeSubject, id.index, id.generation, "setRopeRestLength", Impl::describe("rope", id),
                       "no such rope");
  if (!std::isfinite(length) || length < 0)
    return impl_->warn(kRopeSubject, id.index, id.generation, "setRopeRestLength", Impl::describe("rope", id),
                       "a rest length must be a finite number of at least 0");
  r->restLength = length;
  for (auto& p : r->particles) p->activate(true);
  for (const RopePinRec& slot : r->pins)
    if (slot.pin.kind == RopePin::Kind::Body) impl_->wakeIfAsleep(slot.pin.body);
}

float PhysicsWorld::ropeLength(RopeId id) const {
  const RopeRec* r = impl_->ropes.get(id);
  if (!r) return 0;
  float sum = 0;
  for (std::size_t i = 1; i < r->particles.size(); ++i)
    sum += (r->particles[i]->getCenterOfMassPosition() - r->particles[i - 1]->getCenterOfMassPosition()).length();
  return sum;
}

void PhysicsWorld::ropePoints(RopeId id, std::vector<Vec3>& out) const {
  out.clear();
  const RopeRec* r = impl_->ropes.get(id);
  if (!r) return;
  for (const auto& p : r->particles) out.push_back(toVec(p->getCenterOfMassPosition()));
}

void PhysicsWorld::setRopePin(RopeId id, int end, const RopePin& pin) {
  Impl& w = *impl_;
  RopeRec* r = w.ropes.get(id);
  auto refuse = [&](const char* problem) {
    w.warn(kRopeSubject, id.index, id.generation, "setRopePin", Impl::describe("rope", id), problem);
  };
  if (!r) return refuse("no such rope");
  if (end != 0 && end != 1) return refuse("a rope's ends are 0 and 1");
  if (!isFinite(pin.point)) return refuse(Impl::kNotFinite);
  if (pin.kind == RopePin::Kind::Body && !w.bodies.contains(pin.body)) return refuse("no such body");
  RopePinRec& slot = r->pins[static_cast<std::size_t>(end)];
  // A pin to the same place moves: no new constraint, no lost force reading.
  if (slot.constraint && slot.pin.kind == pin.kind && slot.pin.body == pin.body) {
    slot.pin.point = pin.point;
    Vec3 com = pin.kind == RopePin::Kind::Body ? w.bodies.get(pin.body)->com : Vec3{};
    slot.constraint->setPivotB(toBt(pin.point - com));
    (end == 0 ? r->particles.front() : r->particles.back())->activate(true);
    w.rebuildSpan(*r);
    return;
  }
  w.pin(id, *r, end, pin);
}

RopePin PhysicsWorld::ropePin(RopeId id, int end) const {
  const RopeRec* r = impl_->ropes.get(id);
  return r && (end == 0 || end == 1) ? r->pins[static_cast<std::size_t>(end)].pin : RopePin{};
}

Vec3 PhysicsWorld::ropeForce(RopeId id, int end) const {
  const RopeRec* r = impl_->ropes.get(id);
  if (!r || (end != 0 && end != 1)) return {};
  const RopePinRec& slot = r->pins[static_cast<std::size_t>(end)];
  if (!slot.constraint) return {};
  Vec3 f = toVec(slot.feedback->m_appliedForceBodyB);
  if (r->span) f += toVec(end == 0 ? r->spanFeedback->m_appliedForceBodyA : r->spanFeedback->m_appliedForceBodyB);
  return f;
}

}  // namespace snow
