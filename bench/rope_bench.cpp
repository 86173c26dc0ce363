// The winch's rope: what a step of it costs, and the measurement that chose how it is built.
//
// BM_RopeStepSlack / BM_RopeStepTaut: a 30-segment rope (15.1 m at 0.5 m) between an 8 t truck
// and a tree, hanging slack or wound taut; the target is under 20 us per 0.02 s step for the
// rope. BM_EmptyStep is the same world without the rope, so the difference is the rope's own
// share (CPU column).
//
// BM_RopeMethod: one winch scene built three ways, each with 30 segments of a 1 kg rope, its
// start on an 8 t truck on frictionless ground (so all the rope does to the truck shows as the
// truck's acceleration) and its end on a tree 15 m away: wound from the whole distance to a
// tenth at 20 m/s (ten times the winch), held there 4 s, then paid out to 125 % to hang.
//   soft:  the engine's soft-body rope, its first node anchored to the truck, its last fixed;
//   chain: rigid segments joined end to end by point-to-point constraints;
//   links: ours (platform/physics/world_ropes.cpp): point masses on one-row links that only
//          pull and carry at most the rope's tension, with one capped span between the ends.
// Counters: step_us (median CPU time), truck_accel (m/s^2, the worst in the run), held_stretch (length
// over rest length while held at a tenth), hang_error (|length - rest| / rest hanging), nan.
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/physics/physics_world.h"

namespace snow {
namespace {

constexpr float kStep = 0.02f;
constexpr float kTruckMass = 8000;
constexpr float kRopeMass = 1;
constexpr float kTension = 500;   // N, the rope's cap where a method has one
constexpr float kWindSpeed = 20;  // m/s
constexpr int kSegments = 30;
constexpr int kWindSteps = 250;  // wound in, then held
constexpr int kHangSteps = 200;
const btVector3 kTruckAt(0, 1, 0), kPinOnTruck(0, 0.5f, 3), kTree(0, 1.5f, 18);

// us of this thread's own CPU time: the machine may be busy with other work.
double cpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

double median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One way of building the rope, driven through the same run.
struct Method {
  virtual ~Method() = default;
  virtual void setRest(float rest) = 0;
  virtual void step() = 0;
  virtual btVector3 truckVelocity() const = 0;
  virtual std::vector<btVector3> points() const = 0;
};

// What every raw-engine method shares: a world, frictionless ground and the truck.
template <class World>
struct RawScene {
  std::unique_ptr<btCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<World> world;
  btBoxShape groundShape{btVector3(200, 0.5f, 200)}, truckShape{btVector3(1.25f, 1, 3)};
  std::unique_ptr<btRigidBody> ground, truck;

  explicit RawScene(std::unique_ptr<btCollisionConfiguration> c) : config(std::move(c)) {
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    world = std::make_unique<World>(dispatcher.get(), &broadphase, &solver, config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    world->getSolverInfo().m_erp = 0.2f;
    ground = std::make_unique<btRigidBody>(0, nullptr, &groundShape);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground->setFriction(0);
    world->addRigidBody(ground.get());
    btVector3 inertia;
    truckShape.calculateLocalInertia(kTruckMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(kTruckMass, nullptr, &truckShape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), kTruckAt);
    info.m_friction = 0;
    truck = std::make_unique<btRigidBody>(info);
    truck->setActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(truck.get());
  }
  ~RawScene() {
    for (int i = world->getNumConstraints() - 1; i >= 0; --i) world->removeConstraint(world->getConstraint(i));
    world->removeRigidBody(truck.get());
    world->removeRigidBody(ground.get());
  }
};

struct SoftRope : Method {
  RawScene<btSoftRigidDynamicsWorld> s{std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>()};
  btSoftBodyWorldInfo info;
  btSoftBody* rope = nullptr;

  SoftRope() {
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_broadphase = &s.broadphase;
    info.m_dispatcher = s.dispatcher.get();
    info.m_sparsesdf.Initialize();
    btVector3 from = kTruckAt + kPinOnTruck;
    // Fixed at the tree (flag 2), anchored to the truck below.
    rope = btSoftBodyHelpers::CreateRope(info, from, kTree, kSegments - 1, 2);
    rope->setTotalMass(kRopeMass);
    rope->m_cfg.piterations = 20;
    rope->m_cfg.kDP = 0.02f;
    rope->m_cfg.collisions = 0;
    rope->appendAnchor(0, s.truck.get());
    s.world->addSoftBody(rope, 0, 0);
  }
  ~SoftRope() override {
    s.world->removeSoftBody(rope);
    delete rope;
  }
  void setRest(float rest) override {
    for (int i = 0; i < rope->m_links.size(); ++i) rope->m_links[i].m_rl = rest / static_cast<float>(kSegments);
  }
  void step() override { s.world->stepSimulation(kStep, 0, kStep); }
  btVector3 truckVelocity() const override { return s.truck->getLinearVelocity(); }
  std::vector<btVector3> points() const override {
    std::vector<btVector3> out;
    for (int i = 0; i < rope->m_nodes.size(); ++i) out.push_back(rope->m_nodes[i].m_x);
    return out;
  }
};

struct ChainRope : Method {
  RawScene<btDiscreteDynamicsWorld> s{std::make_unique<btDefaultCollisionConfiguration>()};
  btCapsuleShape shape{0.02f, 0.5f};
  std::vector<std::unique_ptr<btRigidBody>> segments;
  std::vector<std::unique_ptr<btPoint2PointConstraint>> joins;
  btRigidBody anchor{0, nullptr, nullptr};

  ChainRope() {
    btVector3 from = kTruckAt + kPinOnTruck, along = (kTree - from) / kSegments;
    float piece = along.length(), mass = kRopeMass / kSegments;
    // Each segment's own axis is y, turned onto the line.
    btVector3 up(0, 1, 0), axis = along.normalized();
    btQuaternion turn = shortestArcQuatNormalize2(up, axis);
    btVector3 inertia(mass * piece * piece / 12, mass * 1e-4f, mass * piece * piece / 12);
    for (int i = 0; i < kSegments; ++i) {
      btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, &shape, inertia);
      ci.m_startWorldTransform = btTransform(turn, from + along * (static_cast<float>(i) + 0.5f));
      ci.m_linearDamping = 0.4f;
      segments.push_back(std::make_unique<btRigidBody>(ci));
      segments.back()->setActivationState(DISABLE_DEACTIVATION);
      s.world->addRigidBody(segments.back().get(), 0, 0);
    }
    btVector3 half(0, piece / 2, 0);
    auto join = [&](btRigidBody& a, btRigidBody& b, const btVector3& pa, const btVector3& pb) {
      joins.push_back(std::make_unique<btPoint2PointConstraint>(a, b, pa, pb));
      joins.back()->setOverrideNumSolverIterations(20);
      s.world->addConstraint(joins.back().get(), true);
    };
    join(*segments.front(), *s.truck, -half, kPinOnTruck);
    for (int i = 0; i + 1 < kSegments; ++i) join(*segments[i], *segments[i + 1], half, -half);
    join(*segments.back(), anchor, half, kTree);
  }
  void setRest(float rest) override {
    btVector3 half(0, rest / kSegments / 2, 0);
    for (std::size_t i = 0; i < joins.size(); ++i) {
      if (i > 0) joins[i]->setPivotA(half);
      if (i + 1 < joins.size()) joins[i]->setPivotB(-half);
    }
    joins.front()->setPivotA(-half);
  }
  void step() override { s.world->stepSimulation(kStep, 0, kStep); }
  btVector3 truckVelocity() const override { return s.truck->getLinearVelocity(); }
  std::vector<btVector3> points() const override {
    std::vector<btVector3> out;
    out.push_back(joins.front()->getRigidBodyB().getCenterOfMassTransform() * joins.front()->getPivotInB());
    for (const auto& j : joins) out.push_back(j->getRigidBodyA().getCenterOfMassTransform() * j->getPivotInA());
    out.back() = kTree;
    return out;
  }
};

Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }

// Ours, through the world's own interface.
struct LinkRope : Method {
  PhysicsWorld w;
  BodyId truck;
  RopeId rope;
  LinkRope() {
    ColliderDesc ground;
    ground.shape = BoxShape{{200, 0.5f, 200}};
    ground.pose.position = {0, -0.5f, 0};
    ground.friction = 0;
    w.createCollider(ground);
    BodyDesc tb;
    tb.position = toVec(kTruckAt);
    tb.mass = kTruckMass;
    tb.angularDamping = 0;
    tb.canSleep = false;
    truck = w.createBody(tb);
    ColliderDesc box;
    box.shape = BoxShape{{1.25f, 1, 3}};
    box.friction = 0;
    w.createCollider(box, truck);
    RopeDesc r;
    r.path = {toVec(kTruckAt + kPinOnTruck), toVec(kTree)};
    r.resolution = (kTree - kTruckAt - kPinOnTruck).length() / kSegments;
    r.mass = kRopeMass;
    r.maxTension = kTension;
    r.start = RopePin::onBody(truck, toVec(kPinOnTruck));
    r.end = RopePin::world(toVec(kTree));
    rope = w.createRope(r);
  }
  void setRest(float rest) override { w.setRopeRestLength(rope, rest); }
  void step() override { w.step(kStep); }
  btVector3 truckVelocity() const override { return toBt(w.linearVelocity(truck)); }
  std::vector<btVector3> points() const override {
    std::vector<Vec3> p;
    w.ropePoints(rope, p);
    std::vector<btVector3> out;
    for (Vec3 v : p) out.push_back(toBt(v));
    return out;
  }
};

float lengthOf(const std::vector<btVector3>& p) {
  float sum = 0;
  for (std::size_t i = 1; i < p.size(); ++i) sum += (p[i] - p[i - 1]).length();
  return sum;
}

bool finite(const std::vector<btVector3>& p) {
  for (const btVector3& v : p)
    if (!std::isfinite(v.length2())) return false;
  return true;
}

template <class M>
void BM_RopeMethod(benchmark::State& state) {
  std::vector<double> us;
  double worstAccel = 0, heldStretch = 0, hangError = 0;
  bool nan = false;
  for (auto _ : state) {
    state.PauseTiming();
    M m;
    const float span = (kTree - kTruckAt - kPinOnTruck).length();
    float rest = span;
    btVector3 last = m.truckVelocity();
    auto timedStep = [&] {
      double t0 = cpuMicros();
      m.step();
      us.push_back(cpuMicros() - t0);
      btVector3 v = m.truckVelocity();
      double a = std::hypot(v.x() - last.x(), v.z() - last.z()) / kStep;  // along the ground
      worstAccel = std::isfinite(a) ? std::max(worstAccel, a) : 1e30;
      last = v;
      nan = nan || !finite(m.points());
    };
    state.ResumeTiming();
    for (int i = 0; i < kWindSteps; ++i) {
      rest = std::max(0.1f * span, rest - kWindSpeed * kStep);
      m.setRest(rest);
      timedStep();
    }
    heldStretch = lengthOf(m.points()) / rest;
    rest = 1.25f * span;
    m.setRest(rest);
    for (int i = 0; i < kHangSteps; ++i) timedStep();
    hangError = std::fabs(lengthOf(m.points()) - rest) / rest;
  }
  state.counters["step_us"] = median(us);
  state.counters["truck_accel"] = worstAccel;
  state.counters["held_stretch"] = heldStretch;
  state.counters["hang_error"] = hangError;
  state.counters["nan"] = nan ? 1 : 0;
}
BENCHMARK_TEMPLATE(BM_RopeMethod, SoftRope)->Name("BM_RopeMethod/soft")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RopeMethod, ChainRope)->Name("BM_RopeMethod/chain")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RopeMethod, LinkRope)->Name("BM_RopeMethod/links")->Iterations(3)->Unit(benchmark::kMillisecond);

// The step cost of ours, rope against no rope, on the same truck and tree: hanging slack at
// 110 % of the distance (the chain's links solve), taut at a fifth (one capped span).
enum class Held { None, Slack, Taut };
void ropeStep(benchmark::State& state, Held held) {
  LinkRope m;
  const float span = (kTree - kTruckAt - kPinOnTruck).length();
  if (held == Held::None) m.w.destroyRope(m.rope);
  else m.setRest(held == Held::Slack ? 1.1f * span : 0.2f * span);
  for (int i = 0; i < 100; ++i) m.step();  // settled
  for (auto _ : state) m.step();
}
void BM_RopeStepSlack(benchmark::State& state) { ropeStep(state, Held::Slack); }
void BM_RopeStepTaut(benchmark::State& state) { ropeStep(state, Held::Taut); }
void BM_EmptyStep(benchmark::State& state) { ropeStep(state, Held::None); }
BENCHMARK(BM_RopeStepSlack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RopeStepTaut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
