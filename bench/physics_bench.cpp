// Per-step cost of the physics world with what the game drives most: an 8 t truck on six
// wheels pulling a 4 t trailer on four, over a map-sized height field. The target is under
// 0.1 ms per 0.02 s step on one core; median and p99 of the steps are reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/physics/physics_world.h"

namespace snow {
namespace {

constexpr float kStep = 0.02f;
constexpr int kSamples = 513;
constexpr float kMapSize = 1000;  // m

float hills(float x, float z) {
  return 6.0f * std::sin(x / 120.0f) * std::cos(z / 150.0f) + 1.5f * std::sin((x + z) / 60.0f);
}

struct Rig {
  PhysicsWorld world;
  BodyId truck, trailer;
  std::vector<WheelId> truckWheels, trailerWheels;
};

void buildTerrain(PhysicsWorld& world) {
  HeightFieldShape f;
  f.columns = kSamples;
  f.rows = kSamples;
  f.sizeX = kMapSize;
  f.sizeZ = kMapSize;
  f.heights.reserve(static_cast<size_t>(kSamples) * kSamples);
  float spacing = kMapSize / (kSamples - 1);
  for (int r = 0; r < kSamples; ++r)
    for (int c = 0; c < kSamples; ++c) f.heights.push_back(hills(c * spacing, r * spacing));
  ColliderDesc d;
  d.shape = std::move(f);
  d.friction = 0.8f;
  world.createCollider(d);
}

void buildRig(Rig& rig) {
  PhysicsWorld& w = rig.world;
  buildTerrain(w);
  Vec3 start{500, hills(500, 500) + 1.1f, 500};

  BodyDesc truck;
  truck.position = start;
  truck.mass = 8000;
  truck.centerOfMass = {0, 0.1f, 0.8f};
  rig.truck = w.createBody(truck);
  ColliderDesc chassis;
  chassis.shape = BoxShape{{1.25f, 0.4f, 4.5f}};
  w.createCollider(chassis, rig.truck);
  ColliderDesc cab;
  cab.shape = BoxShape{{1.2f, 1.0f, 1.0f}};
  cab.pose.position = {0, 1.4f, 3.3f};
  w.createCollider(cab, rig.truck);
  for (float z : {3.2f, -1.6f, -3.0f})
    for (float x : {-1.05f, 1.05f}) {
      WheelDesc wd;
      wd.position = {x, -0.3f, z};
      rig.truckWheels.push_back(w.addWheel(rig.truck, wd));
    }

  // Kingpin on the truck's fifth wheel.
  Vec3 hitch = start + Vec3{0, 0.5f, -2.3f};
  BodyDesc trailer;
  trailer.position = hitch - Vec3{0, -1.0f, 4.5f};
  trailer.mass = 4000;
  trailer.centerOfMass = {0, -0.3f, -1.0f};
  rig.trailer = w.createBody(trailer);
  ColliderDesc box;
  box.shape = BoxShape{{1.25f, 1.2f, 5.5f}};
  w.createCollider(box, rig.trailer);
  for (float z : {-3.5f, -4.8f})
    for (float x : {-1.05f, 1.05f}) {
      WheelDesc wd;
      wd.position = {x, -1.85f, z};
      wd.spring = 80000;
      wd.damper = 8000;
      rig.trailerWheels.push_back(w.addWheel(rig.trailer, wd));
    }
  JointDesc j;
  j.bodyA = rig.truck;
  j.bodyB = rig.trailer;
  j.anchor = hitch;
  w.createJoint(j);
}

// A driver holding about 8 m/s on a wide, wandering curve (some 80 m across) that stays on
// the map and under 0.1 g sideways: a tall trailer on soft springs rolls over near 0.35 g.
void drive(Rig& rig, int stepIndex) {
  PhysicsWorld& w = rig.world;
  Vec3 forward = w.rotation(rig.truck) * Vec3::forward();
  float speed = dot(w.linearVelocity(rig.truck), forward);
  float torque = std::clamp((8.0f - speed) * 2000.0f, -1000.0f, 4000.0f);
  float steer = 4.0f + 2.0f * std::sin(static_cast<float>(stepIndex) * kStep * 0.2f);
  for (size_t i = 0; i < rig.truckWheels.size(); ++i) {
    if (i < 2) w.setSteerAngle(rig.truckWheels[i], steer);
    else w.setMotorTorque(rig.truckWheels[i], torque);
  }
}

void reportSamples(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = us.back();
}

void BM_TruckAndTrailerStep(benchmark::State& state) {
  Rig rig;
  buildRig(rig);
  for (int i = 0; i < 100; ++i) rig.world.step(kStep);  // settle on the suspension
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  int stepIndex = 0;
  for (auto _ : state) {
    drive(rig, stepIndex++);
    auto t0 = std::chrono::steady_clock::now();
    rig.world.step(kStep);
    auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  reportSamples(state, us);
  // Sanity of the run itself: still upright, still moving, still on the map.
  Vec3 up = rig.world.rotation(rig.truck) * Vec3::up();
  Vec3 tup = rig.world.rotation(rig.trailer) * Vec3::up();
  Vec3 p = rig.world.position(rig.truck);
  state.counters["truck_up_y"] = up.y;
  state.counters["trailer_up_y"] = tup.y;
  state.counters["speed_mps"] = rig.world.linearVelocity(rig.truck).length();
  state.counters["on_map"] = p.x > 0 && p.x < kMapSize && p.z > 0 && p.z < kMapSize ? 1 : 0;
  state.counters["warnings"] = static_cast<double>(rig.world.warnings().size());
}
BENCHMARK(BM_TruckAndTrailerStep)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The ten wheel rays alone are most of our own work per step: one of them, on the terrain.
void BM_TerrainRaycast(benchmark::State& state) {
  PhysicsWorld world;
  buildTerrain(world);
  float x = 100;
  for (auto _ : state) {
    x = x > 900 ? 100 : x + 0.37f;
    auto hit = world.raycast({x, 50, x * 0.7f + 50}, {0, -1, 0}, 100);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_TerrainRaycast)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace snow

BENCHMARK_MAIN();
