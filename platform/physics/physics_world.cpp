// The world itself: set-up, warnings, layers and the step that runs the other parts in order.
#include "platform/physics/world_impl.h"

#include <cmath>

namespace snow {

namespace {

// Share of a joint's drift corrected per step. Bullet's 0.2 let a whipping two-link chain
// stretch by 6 cm; 0.5 halves that (more solver iterations did not help).
constexpr float kJointErp = 0.5f;

}  // namespace

PhysicsWorld::Impl::Impl() {
  // Every layer starts out colliding with every other one, itself included.
  matrix.fill(kAllLayers);
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The world keeps raw pointers to the four parts above, so they have to exist first and outlive
  // it.
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  pairFilter.impl = this;
  // The pair cache stores this pointer and calls through it for each new pair, so pairFilter needs
  // its impl set beforehand.
  world->getPairCache()->setOverlapFilterCallback(&pairFilter);
  // Static objects are refreshed by hand when they move: a big terrain costs nothing per step.
  world->setForceUpdateAllAabbs(false);
  world->setGravity(toBt(gravity));
  world->getSolverInfo().m_erp = kJointErp;
  anchor = std::make_unique<btRigidBody>(0.0f, nullptr, nullptr);
  jointKinds = {&kFixedJointKind, &kBallJointKind, &kHingeJointKind, &kDistanceJointKind};
}

// Constraints go first because they refer to bodies. Both loops run backwards since Bullet fills a
// removed slot with the last element; going forwards would skip some. Removal only unlinks, it
// deletes nothing.
PhysicsWorld::Impl::~Impl() {
  for (int i = world->getNumConstraints() - 1; i >= 0; --i) world->removeConstraint(world->getConstraint(i));
  btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = objects.size() - 1; i >= 0; --i) world->removeCollisionObject(objects[i]);
}

void PhysicsWorld::Impl::warn(int subject, uint32_t index, uint32_t generation, std::string_view call,
                              const std::string& who, std::string_view problem, bool ignored) {
  std::ostringstream s;
  s << "physics: " << call << " on " << who << ": " << problem;
  if (ignored) s << "; call ignored";
  faults.report(subject, index, generation, call, s.str());
}

// Creation problems are told apart by what was wrong, so each bad asset gets its line.
void PhysicsWorld::Impl::warnWorld(std::string_view call, std::string_view problem) {
  std::ostringstream s;
  s << "physics: " << call << ": " << problem << "; call ignored";
  // With no object to name, the full message stands where warn() passes the call name, so two
  // different problems in the same call stay distinct.
  faults.report(kWorldSubject, 0, 0, s.str(), s.str());
}

void PhysicsWorld::Impl::warnBody(BodyId id, std::string_view call, std::string_view problem) {
  std::string who = describe("body", id);
  // A stale handle finds no record, and the warning then names the handle alone.
  if (const BodyRec* b = bodies.get(id)) who += " (userData " + std::to_string(b->userData) + ")";
  warn(kBodySubject, id.index, id.generation, call, who, problem);
}

void PhysicsWorld::Impl::warnCollider(ColliderId id, std::string_view call, std::string_view problem) {
  std::string who = describe("collider", id);
  if (const ColliderRec* c = colliders.get(id)) who += " (userData " + std::to_string(c->userData) + ")";
  warn(kColliderSubject, id.index, id.generation, call, who, problem);
}

// The step
void PhysicsWorld::Impl::step(float dt) {
  // Bullet compares break limits as impulses, force times step, so they depend on dt: 1000 N is 20
  // N·s at 0.02 s but 10 N·s at 0.01 s.
  if (dt != lastDt) setBreakThresholds(dt);
  collisionEvents.clear();
  triggerEvents.clear();
  bodies.forEach([&](BodyId, BodyRec& b) {
    if (b.type != BodyType::Static) syncTriggers(b);
    if (b.type == BodyType::Dynamic) {
      zeroFrozenSpin(b);
      // Saved before wheels, ropes and the solver act, so these are the velocities the body
      // brought into the step. The pose is what a diverged body returns to below.
      b.preStepLinear = b.rigid->getLinearVelocity();
      b.preStepAngular = b.rigid->getAngularVelocity();
      b.lastGood = b.rigid->getWorldTransform();
    }
  });
  // A separate pass, so that the state of all dynamic bodies is saved before the first wheel runs.
  bodies.forEach([&](BodyId, BodyRec& b) {
    // A parked vehicle at rest sleeps: its wheels cost nothing until input or a contact wakes it.
    if (!b.wheels.empty() && !sleeping(b)) driveWheels(b, dt);
  });
  fitRopes();
  // Zero sub-steps makes Bullet advance once by exactly dt. A positive count would make it collect
  // time and interpolate poses between fixed steps.
  world->stepSimulation(dt, 0, dt);
  layTautRopes();
  bodies.forEach([&](BodyId id, BodyRec& b) {
    if (b.type != BodyType::Dynamic) return;
    zeroFrozenSpin(b);
    const btTransform& t = b.rigid->getWorldTransform();
    // A squared length folds three components into one test, as one NaN or infinity spoils the
    // sum. Huge finite values fail too: in single precision 1e20 squared overflows to infinity.
    bool finite = std::isfinite(t.getOrigin().length2()) && std::isfinite(t.getRotation().length2()) &&
                  std::isfinite(b.rigid->getLinearVelocity().length2()) &&
                  std::isfinite(b.rigid->getAngularVelocity().length2());
    if (!finite) {
      b.rigid->setWorldTransform(b.lastGood);
      // Bullet keeps a second pose for interpolation, which would otherwise still hold the bad
      // values.
      b.rigid->setInterpolationWorldTransform(b.lastGood);
      b.rigid->setLinearVelocity(btVector3(0, 0, 0));
      b.rigid->setAngularVelocity(btVector3(0, 0, 0));
      // The broadphase still has bounds computed from the bad pose; they must match the restored
      // one before pairs are searched again.
      world->updateSingleAabb(b.rigid.get());
      warn(kBodySubject, id.index, id.generation, "step", describe("body", id),
           "the simulation produced a non-finite state; reset to its last good pose", false);
    }
  });
  // Runs after the reset above, so wheels are posed from the body's final state.
  bodies.forEach([&](BodyId, BodyRec& b) {
    if (!b.wheels.empty() && !sleeping(b)) poseWheels(b, dt);
  });
  gatherEvents();
  // Counted last, so the number covers finished steps only.
  ++steps;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
// Moving hands over the pointer while Impl stays at its address, so the back pointers held by the
// dispatcher and pairFilter remain valid.
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::setWarningHandler(std::function<void(std::string_view)> handler) {
  impl_->faults.setHandler(std::move(handler));
}
const std::vector<std::string>& PhysicsWorld::warnings() const { return impl_->faults.lines(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(Vec3 g) {
  if (!isFinite(g)) return impl_->warnWorld("setGravity", Impl::kNotFinite);
  impl_->gravity = g;
  impl_->world->setGravity(toBt(g));
  // Bullet's own call passes the new vector to awake bodies only, so each record is settled again
  // here. Dynamic bodies are woken, or a sleeping one would ignore the change until disturbed.
  impl_->bodies.forEach([&](BodyId, BodyRec& b) {
    impl_->applyGravityFlag(b);
    if (b.type == BodyType::Dynamic) b.rigid->activate(true);
  });
}

void PhysicsWorld::step(float dt) {
  // Tested before the sign, because NaN <= 0 is false and would slip through the next check.
  if (!std::isfinite(dt)) return impl_->warnWorld("step", Impl::kNotFinite);
  if (dt <= 0) return impl_->warnWorld("step", "the time step must be above 0 s");
  impl_->step(dt);
}
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    return impl_->warnWorld("setLayersCollide", "layers are 0..31");
  auto& m = impl_->matrix;
  uint32_t before = m[a];
  // Both rows change together to keep the matrix symmetric: separating 3 and 5 clears bit 5 in row
  // 3 and bit 3 in row 5. That is why comparing row a alone is enough to detect a change.
  if (collide) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  if (before == m[a]) return;
  // Cached pairs were admitted under the old matrix.
  impl_->bodies.forEach([&](BodyId, BodyRec& body) {
    // The bits must be current before the proxy is refreshed, since refreshing is what gets pairs
    // filtered anew.
    impl_->updateLayerBits(body);
    impl_->refreshProxy(body.rigid.get());
  });
  impl_->colliders.forEach([&](ColliderId, ColliderRec& c) {
    if (c.object) impl_->refreshProxy(c.object.get());
  });
}
bool PhysicsWorld::layersCollide(int a, int b) const {
  // Bad layers collide with nothing and raise no warning. The check also keeps the shift below 32,
  // beyond which it is undefined.
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (impl_->matrix[a] >> b) & 1u;
}
uint32_t PhysicsWorld::collisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? impl_->matrix[layer] : 0;
}

}  // namespace snow
