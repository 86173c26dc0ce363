// What driving costs through the engine: an 8 t truck on six wheels under the vehicle
// simulation, pulling a 4 t trailer on a ball hitch, over a 1 km height-field map built from
// components as content would build it. Target: under 0.1 ms per 0.02 s physics step on one
// core. Median and p99 of the steps are reported as counters, and a headless test drive
// reports simulated seconds per wall-clock second.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/yard.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/vehicle/vehicle_simulation.h"

namespace snow {
namespace {

constexpr float kStep = 0.02f;
constexpr int kSamples = 257;
constexpr float kMapSize = 1000;  // m
constexpr float kRelief = 16;     // m from the lowest to the highest sample

float hills(float x, float z) {
  return 6.0f * std::sin(x / 120.0f) * std::cos(z / 150.0f) + 1.5f * std::sin((x + z) / 60.0f);
}

struct Rig {
  std::unique_ptr<Engine> engine;
  TerrainCollider* terrain = nullptr;
  VehicleSimulation* truck = nullptr;
  Rigidbody* truckBody = nullptr;
  Rigidbody* trailerBody = nullptr;
  int steps = 0;
};

SceneObject& inactive(Scene& s, const char* name, SceneObject* parent = nullptr) {
  SceneObject& o = s.createObject(name, parent);
  o.setActive(false);
  return o;
}

void addWheel(Scene& s, SceneObject& body, Vec3 at, std::vector<Ref<WheelCollider>>* into, float spring = 120000,
              float damper = 12000) {
  SceneObject& o = s.createObject("Wheel", &body);
  o.transform().setLocalPosition(at);
  WheelCollider& w = o.addComponent<WheelCollider>();
  w.spring = spring;
  w.damper = damper;
  if (into) into->push_back(&w);
}

void buildRig(Rig& rig) {
  EngineConfig cfg;
  cfg.echoLog = false;
  rig.engine = std::make_unique<Engine>(cfg);
  if (!rig.engine->openStore()) return;
  Scene& s = rig.engine->scenes().startEmpty("Bench");

  // The map: sample (0, 0) at the origin, 1 km along X and Z.
  SceneObject& ground = inactive(s, "Terrain");
  rig.terrain = &ground.addComponent<TerrainCollider>();
  rig.terrain->resolution = kSamples;
  rig.terrain->size = {kMapSize, kRelief, kMapSize};
  rig.terrain->friction = 0.45f;  // packed snow
  float spacing = kMapSize / (kSamples - 1);
  for (int r = 0; r < kSamples; ++r)
    for (int c = 0; c < kSamples; ++c)
      rig.terrain->heights.push_back(0.5f +
                                     hills(static_cast<float>(c) * spacing, static_cast<float>(r) * spacing) / kRelief);
  ground.setActive(true);

  Vec3 start{500, rig.terrain->heightAt({500, 0, 500}) + 1.1f, 500};
  SceneObject& truck = inactive(s, "Truck");
  truck.transform().setPosition(start);
  rig.truckBody = &truck.addComponent<Rigidbody>();
  rig.truckBody->mass = 8000;
  rig.truckBody->automaticCenterOfMass = false;
  rig.truckBody->centerOfMassField = {0, 0.1f, 0.8f};
  truck.addComponent<BoxCollider>().size = {2.5f, 0.8f, 9};
  BoxCollider& cab = truck.addComponent<BoxCollider>();
  cab.size = {2.4f, 2, 2};
  cab.center = {0, 1.4f, 3.3f};
  VehicleSimulation& sim = truck.addComponent<VehicleSimulation>();
  sim.driveType = DriveType::AllWheel;
  sim.extraAxlesDriven = true;
  addWheel(s, truck, {-1.05f, -0.3f, 3.2f}, &sim.frontWheels);
  addWheel(s, truck, {1.05f, -0.3f, 3.2f}, &sim.frontWheels);
  addWheel(s, truck, {-1.05f, -0.3f, -1.6f}, &sim.rearWheels);
  addWheel(s, truck, {1.05f, -0.3f, -1.6f}, &sim.rearWheels);
  addWheel(s, truck, {-1.05f, -0.3f, -3.0f}, &sim.extraRearWheels);
  addWheel(s, truck, {1.05f, -0.3f, -3.0f}, &sim.extraRearWheels);
  rig.truck = &sim;

  // Kingpin on the truck's fifth wheel.
  Vec3 hitch = start + Vec3{0, 0.5f, -2.3f};
  SceneObject& trailer = inactive(s, "Trailer");
  trailer.transform().setPosition(hitch - Vec3{0, -1.0f, 4.5f});
  rig.trailerBody = &trailer.addComponent<Rigidbody>();
  rig.trailerBody->mass = 4000;
  rig.trailerBody->automaticCenterOfMass = false;
  rig.trailerBody->centerOfMassField = {0, -0.3f, -1.0f};
  trailer.addComponent<BoxCollider>().size = {2.5f, 2.4f, 11};
  for (float z : {-3.5f, -4.8f})
    for (float x : {-1.05f, 1.05f}) addWheel(s, trailer, {x, -1.85f, z}, nullptr, 80000, 8000);
  BallJoint& joint = trailer.addComponent<BallJoint>();
  joint.connectedBody = rig.truckBody;
  joint.anchor = trailer.transform().inverseTransformPoint(hitch);

  SceneObject& cam = s.createObject("Camera");
  cam.addComponent<Camera>();
  sim.followCamera = &cam.addComponent<FollowCamera>();

  truck.setActive(true);
  trailer.setActive(true);
  // Settle on the springs with the brakes on, then set off.
  sim.setBrake(1);
  for (int i = 0; i < 100; ++i) rig.engine->runFrame(kStep);
  sim.setBrake(0);
  sim.direction = 1;
}

// A driver holding about 30 km/h on a wide, wandering curve that stays on the map: the same
// course the physics layer's own benchmark drives, now through the pedals and the wheel.
void drive(Rig& rig) {
  VehicleSimulation& v = *rig.truck;
  float error = 30.0f - v.speed();
  v.setThrottle(std::clamp(error * 0.15f, 0.0f, 1.0f));
  v.setBrake(std::clamp(-error * 0.1f, 0.0f, 1.0f));
  float steerDeg = 4.0f + 2.0f * std::sin(static_cast<float>(rig.steps) * kStep * 0.2f);
  v.setSteering(steerDeg / std::max(v.steeringLimit(), 1.0f));
  ++rig.steps;
}

void reportSamples(benchmark::State& state, std::vector<double>& us, const char* prefix) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
  };
  std::string p(prefix);
  state.counters[p + "median_us"] = at(0.5);
  state.counters[p + "p99_us"] = at(0.99);
  state.counters[p + "max_us"] = us.back();
}

void reportRun(benchmark::State& state, const Rig& rig) {
  // Sanity of the run itself: both still upright, still moving, still on the map.
  Vec3 p = rig.truckBody->position();
  state.counters["truck_up_y"] = (rig.truckBody->rotation() * Vec3::up()).y;
  state.counters["trailer_up_y"] = (rig.trailerBody->rotation() * Vec3::up()).y;
  state.counters["speed_kmh"] = rig.truck->speed();
  state.counters["gear"] = rig.truck->gear();
  state.counters["on_map"] = p.x > 0 && p.x < kMapSize && p.z > 0 && p.z < kMapSize ? 1 : 0;
  state.counters["log_warnings"] = static_cast<double>(rig.engine->log().count("not a number"));
}

using Clock = std::chrono::steady_clock;
double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The physics part of a frame: every onPhysicsStep (the simulation's) and the world's step
// with its sync in and out, as Engine::runFrame calls them.
void BM_VehiclePhysicsStep(benchmark::State& state) {
  Rig rig;
  buildRig(rig);
  Scene& s = rig.engine->scene();
  std::vector<double> total, sim;
  total.reserve(static_cast<size_t>(state.max_iterations));
  sim.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    drive(rig);
    auto t0 = Clock::now();
    s.runPhysicsSteps();
    auto t1 = Clock::now();
    s.stepPhysicsWorld(kStep);
    auto t2 = Clock::now();
    total.push_back(micros(t2 - t0));
    sim.push_back(micros(t1 - t0));
  }
  reportSamples(state, total, "");
  reportSamples(state, sim, "simulation_");
  reportRun(state, rig);
}
BENCHMARK(BM_VehiclePhysicsStep)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A whole engine frame of one physics step: input, moments, camera, the lot.
void BM_VehicleFrame(benchmark::State& state) {
  Rig rig;
  buildRig(rig);
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    drive(rig);
    auto t0 = Clock::now();
    rig.engine->runFrame(kStep);
    us.push_back(micros(Clock::now() - t0));
  }
  reportSamples(state, us, "");
  reportRun(state, rig);
}
BENCHMARK(BM_VehicleFrame)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A headless test drive at a fixed 60 frames a second: how much faster than real time it runs.
void BM_HeadlessTestDrive(benchmark::State& state) {
  constexpr double kDriveSeconds = 300;
  constexpr float kFrame = 1.0f / 60;
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Rig rig;
    buildRig(rig);
    state.ResumeTiming();
    auto t0 = Clock::now();
    for (int i = 0; i < static_cast<int>(kDriveSeconds / kFrame); ++i) {
      if (i % 3 == 0) drive(rig);  // the driver acts about once per physics step
      rig.engine->runFrame(kFrame);
    }
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    simulated += kDriveSeconds;
    state.PauseTiming();
    reportRun(state, rig);
    rig.engine.reset();
    state.ResumeTiming();
  }
  state.counters["simulated_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_HeadlessTestDrive)->Iterations(1)->Unit(benchmark::kMillisecond);

// Catalogue vehicle N in the test-drive yard, driving a wide circle at about 25 km/h with all
// axles driven (or parked: brakes on, nothing touched, so it falls asleep).
struct CatalogueDrive {
  std::unique_ptr<bench::Yard> yard;
  bool parked = false;

  /// False when the yard cannot be opened.
  bool open(int car, bool park) {
    parked = park;
    yard = bench::openYard(car);
    if (!yard) return false;
    yard->place({-40, 0.2f, -60}, 0);  // its circle stays clear of the slope and the walls
    VehicleController& v = *yard->car;
    yard->run(2);  // settles, brakes on
    yard->controls = {parked ? 0 : 1, true, 0, parked ? 1.0f : 0.0f, 0, parked};
    yard->run(parked ? 10 : 1);
    // The controls stay as set from here on: only physics steps run.
    v.direction = yard->controls.direction;
    v.driveType = DriveType::AllWheel;
    v.extraAxlesDriven = true;
    v.setHandbrake(parked);
    return true;
  }
  void drive() {
    if (parked) return;
    // Throttle only, as the peer's driver below: rolling resistance and drag slow it.
    VehicleController& v = *yard->car;
    float error = 25.0f - v.speed();
    v.setThrottle(std::clamp(error * 0.15f, 0.0f, 1.0f));
    v.setSteering(0.35f);
  }
  /// The physics part of a frame: every onPhysicsStep, then the world's step with its syncs.
  void step() {
    Scene& s = yard->scene();
    s.runPhysicsSteps();
    s.stepPhysicsWorld(kStep);
  }
  void report(benchmark::State& state) {
    state.SetLabel(yard->root->name);
    state.counters["speed_kmh"] = yard->car->speed();
    state.counters["up_y"] = (yard->body().rotation() * Vec3::up()).y;
    state.counters["asleep"] = yard->scene().physics().world().isSleeping(yard->body().id()) ? 1 : 0;
  }
};

void catalogueStep(benchmark::State& state, bool parked) {
  CatalogueDrive run;
  if (!run.open(static_cast<int>(state.range(0)), parked)) {
    state.SkipWithError("cannot open the yard");
    return;
  }
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    run.drive();
    auto t0 = Clock::now();
    run.step();
    us.push_back(micros(Clock::now() - t0));
  }
  reportSamples(state, us, "");
  run.report(state);
}
void BM_CatalogueVehicleStep(benchmark::State& state) { catalogueStep(state, false); }
void BM_CatalogueParkedStep(benchmark::State& state) { catalogueStep(state, true); }
BENCHMARK(BM_CatalogueVehicleStep)
    ->DenseRange(0, bench::kCatalogueSize - 1)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogueParkedStep)
    ->DenseRange(0, bench::kCatalogueSize - 1)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// The peer: a plain ray-cast vehicle of the physics library, four wheels on an 8 t box, on a
// flat static box as the yard's road is, driving the same kind of circle. Its tuning follows
// the library's demo with the suspension force raised for the mass.
struct Peer {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(2000, 0.5f, 2000)};
  btRigidBody ground{0, nullptr, &groundShape};
  btBoxShape chassisShape{btVector3(1.25f, 0.5f, 3.0f)};
  btCompoundShape compound;
  btDefaultMotionState motion{btTransform(btQuaternion::getIdentity(), btVector3(0, 1.1f, 0))};
  std::unique_ptr<btRigidBody> chassis;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  Peer() {
    world.setGravity(btVector3(0, -9.81f, 0));
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&ground);
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)), &chassisShape);
    float mass = 8000;
    btVector3 inertia;
    compound.calculateLocalInertia(mass, inertia);
    chassis =
        std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, &motion, &compound, inertia));
    chassis->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(chassis.get());
    tuning.m_maxSuspensionForce = 1e6f;
    tuning.m_suspensionStiffness = 20;
    tuning.m_suspensionDamping = 2.3f;
    tuning.m_suspensionCompression = 4.4f;
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    world.addAction(vehicle.get());
    for (float z : {2.0f, -2.0f})
      for (float x : {-1.05f, 1.05f})
        vehicle->addWheel(btVector3(x, 0, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.6f, 0.5f, tuning, z > 0);
    for (int i = 0; i < 100; ++i) world.stepSimulation(kStep, 0, kStep);
  }
  ~Peer() {
    world.removeAction(vehicle.get());
    world.removeRigidBody(chassis.get());
    world.removeRigidBody(&ground);
  }
  /// The driver's inputs for the next step: about 25 km/h on a gentle circle.
  void drive() {
    float kmh = std::fabs(vehicle->getCurrentSpeedKmHour());
    float force = std::clamp((25.0f - kmh) * 4000.0f, 0.0f, 20000.0f);
    vehicle->applyEngineForce(force, 2);
    vehicle->applyEngineForce(force, 3);
    vehicle->setSteeringValue(0.15f, 0);
    vehicle->setSteeringValue(0.15f, 1);
  }
  void step() { world.stepSimulation(kStep, 0, kStep); }
  void report(benchmark::State& state, const char* prefix = "") {
    std::string p(prefix);
    state.counters[p + "speed_kmh"] = vehicle->getCurrentSpeedKmHour();
    state.counters[p + "height"] = chassis->getCenterOfMassPosition().y();
    state.counters[p + "up_y"] = chassis->getWorldTransform().getBasis().getColumn(1).y();
    int down = 0;
    for (int i = 0; i < 4; ++i) down += vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    state.counters[p + "wheels_down"] = down;
  }
};

void BM_RaycastVehiclePeer(benchmark::State& state) {
  Peer peer;
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    peer.drive();
    auto t0 = Clock::now();
    peer.step();
    us.push_back(micros(Clock::now() - t0));
  }
  reportSamples(state, us, "");
  peer.report(state);
}
BENCHMARK(BM_RaycastVehiclePeer)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// Catalogue vehicle N and the peer stepped strictly in turns, so a busy machine slows both
// alike and each step finds the caches as the other left them (stepping one twice in a row
// would split its steps into a warm and a cold half, and the median would hop between them):
// `ratio` is the vehicle's median step over the peer's, the figure to hold against 1.2.
void BM_CatalogueBesidePeer(benchmark::State& state) {
  CatalogueDrive run;
  if (!run.open(static_cast<int>(state.range(0)), false)) {
    state.SkipWithError("cannot open the yard");
    return;
  }
  Peer peer;
  std::vector<double> own, theirs;
  own.reserve(static_cast<size_t>(state.max_iterations));
  theirs.reserve(static_cast<size_t>(state.max_iterations));
  auto timed = [](auto&& step) {
    auto t0 = Clock::now();
    step();
    return micros(Clock::now() - t0);
  };
  for (auto _ : state) {
    run.drive();
    peer.drive();
    own.push_back(timed([&] { run.step(); }));
    theirs.push_back(timed([&] { peer.step(); }));
  }
  reportSamples(state, own, "");
  reportSamples(state, theirs, "peer_");
  state.counters["ratio"] = state.counters["median_us"] / state.counters["peer_median_us"];
  run.report(state);
}
BENCHMARK(BM_CatalogueBesidePeer)
    ->DenseRange(0, bench::kCatalogueSize - 1)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
