// What each catalogue vehicle does, headless, in the test-drive yard as the game loads it:
// pulling away, top speed, braking on road and snow, turning circle, starting on the yard's
// snow slope, parked on it (across and facing up, either brake), reversing, a steering tap at top speed, cornering at
// the limit and the tilt at which it would roll over; pulling away and braking again loaded with
// the heaviest cargo its missions give (the largest MassMultipler of the vehicle's mission lists,
// loaded as the mission runner loads it: on a rig's trailer).
// Prints one Markdown table (the README's "What each truck does").
//
//   drive_table [VEHICLE...]     (catalogue indices; all seven by default)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/yard.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/wheel_collider.h"

namespace snow::bench {
namespace {

constexpr float kDt = 0.02f;
// The catalogue's vehicles, in order, by the real class each stands for.
const char* const kNames[] = {"Pickup 4x4", "Tractor + semi-trailer", "6x6 hauler", "Ambulance", "Recovery truck",
                              "8x8 heavy",  "Timber truck + trailer"};
constexpr float kG = 9.81f;

// The yard's snow slope, as tools/make_vehicles.py lays it out: foot at z = 60, 90 m long.
constexpr float kSlopeX = 30, kSlopeFootZ = 60, kSlopeLength = 90, kSlopeGrade = 0.18f;

float slopeAngleDeg() { return std::atan(kSlopeGrade) * kRad2Deg; }
/// Where a point `s` m up the slope from its foot is (on the surface).
Vec3 onSlope(float s) {
  float a = std::atan(kSlopeGrade);
  return {kSlopeX, s * std::sin(a), kSlopeFootZ + s * std::cos(a)};
}

float headingDeg(const Yard& y) {
  Vec3 f = y.bodies.front()->rotation() * Vec3::forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}
float wrap(float deg) {
  while (deg > 180) deg -= 360;
  while (deg < -180) deg += 360;
  return deg;
}

void drive(Yard& y, int direction, bool allAxles, float throttle, float brake, float steer, bool handbrake) {
  y.controls = {direction, allAxles, throttle, brake, steer, handbrake};
}

/// Settles on the springs with the brakes on.
void settle(Yard& y, float seconds = 2) {
  drive(y, 0, true, 0, 1, 0, true);
  y.run(seconds);
}

struct Row {
  std::string name;
  float load = 1, massLoaded = 0, t50Loaded = -1, brakeLoaded = -1;
  float acrossHand = 0, acrossFoot = 0, upHand = 0, upFoot = 0, rollover = -1;
  float latGLoaded = 0, rollLoaded = 0;
  bool tippedLoaded = false;
  float massT = 0, t30 = -1, t50 = -1, top = 0, brakeRoad = -1, brakeSnow = -1, circle = -1;
  float hillAwd = 0, hillRwd = 0, reverse = 0, tapYaw = 0, tapSpeed = 0, latG = 0, roll = 0;
  bool tipped = false;
};

void accelerate(int car, Row& row) {
  auto y = openYard(car);
  y->place({kStripX, 0.2f, 0}, 0);
  settle(*y);
  for (Rigidbody* b : y->bodies) row.massT += b->mass / 1000;
  drive(*y, 1, true, 1, 0, 0, false);
  float t = 0, last = 0;
  for (int i = 0; i < 150 * 50; ++i) {
    y->frame();
    t += kDt;
    float v = y->car->speed();
    if (row.t30 < 0 && v >= 30) row.t30 = t;
    if (row.t50 < 0 && v >= 50) row.t50 = t;
    row.top = std::max(row.top, v);
    if (i % 500 == 0) {
      if (t > 30 && v - last < 0.2f) break;  // no longer gaining
      last = v;
    }
  }
}

/// s from a standstill to 50 km/h with a load of `load` on board (-1: never); `massT`: the
/// whole rig's tonnes then.
float loadedTo50(int car, float load, float* massT) {
  auto y = openYard(car);
  y->place({kStripX, 0.2f, 0}, 0);
  y->carry(load);
  settle(*y);
  if (massT) {
    *massT = 0;
    for (Rigidbody* b : y->bodies) *massT += b->mass / 1000;
  }
  drive(*y, 1, true, 1, 0, 0, false);
  for (int i = 0; i < 120 * 50; ++i) {
    y->frame();
    if (y->car->speed() >= 50) return static_cast<float>(i + 1) * kDt;
  }
  return -1;
}

/// m from 50 km/h to a stop with full brakes, on the strip at `x`, the body's mass times `load`.
float brakeFrom50(int car, float x, float load = 1) {
  auto y = openYard(car);
  y->place({x, 0.2f, 0}, 0);
  if (load != 1) y->carry(load);
  settle(*y);
  drive(*y, 1, true, 1, 0, 0, false);
  for (int i = 0; i < 120 * 50 && y->car->speed() < 50; ++i) y->frame();
  if (y->car->speed() < 50) return -1;
  Vec3 from = y->body().position();
  drive(*y, 1, true, 0, 1, 0, false);
  for (int i = 0; i < 60 * 50 && y->car->speed() > 0.3f; ++i) y->frame();
  Vec3 d = y->body().position() - from;
  return std::sqrt(d.x * d.x + d.z * d.z);
}

/// m, diameter of the path of the outermost front wheel at walking pace on full lock.
float turningCircle(int car) {
  auto y = openYard(car);
  y->place({kStripX, 0.2f, 0}, 0);
  settle(*y);
  float lo = 1e9f, hi = -1e9f;
  float start = headingDeg(*y), turned = 0, prev = start;
  WheelCollider* outer = y->car->frontWheels.empty() ? nullptr : y->car->frontWheels.front().get();
  for (int i = 0; i < 120 * 50; ++i) {
    float v = y->car->speed();
    drive(*y, 1, true, v < 6 ? 0.4f : 0.0f, v > 8 ? 0.3f : 0.0f, -1, false);
    y->frame();
    float h = headingDeg(*y);
    turned += wrap(h - prev);
    prev = h;
    Vec3 p = outer ? outer->state().center : y->body().position();
    if (std::fabs(turned) > 90) {  // past the entry: the path is a circle now
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    if (std::fabs(turned) > 450) return hi - lo;
  }
  return -1;
}

/// m gained in 12 s of full throttle from a standstill held by the parking brake half-way up
/// the yard's snow slope (negative: slid back).
float hillStart(int car, bool allAxles) {
  auto y = openYard(car);
  Vec3 at = onSlope(kSlopeLength / 2);
  y->place(at + Vec3{0, 0.3f, 0}, 0, -slopeAngleDeg());
  drive(*y, 0, allAxles, 0, 0, 0, true);
  y->run(2);
  Vec3 from = y->body().position();
  Vec3 up = Vec3{0, std::sin(std::atan(kSlopeGrade)), std::cos(std::atan(kSlopeGrade))};
  drive(*y, 1, allAxles, 1, 0, 0, false);
  y->run(12);
  return dot(y->body().position() - from, up);
}

/// m it drifts in 20 s parked in the middle of the yard's snow slope, in neutral, held by the
/// parking brake (`hand`) or the foot brake, facing `headingDeg` on it (0 up the slope, 90 across).
float parked(int car, float headingDeg, bool hand) {
  auto y = openYard(car);
  y->placeOnSlope(onSlope(kSlopeLength / 2) + Vec3{0, 0.3f, 0}, slopeAngleDeg(), headingDeg);
  // The lever pulled and let go: on the foot brake alone, without the parking brake set at start.
  drive(*y, 0, true, 0, 1, 0, true);
  y->frame();
  drive(*y, 0, true, 0, hand ? 0.0f : 1.0f, 0, hand);
  y->run(2);
  Vec3 held = y->body().position();
  y->run(20);
  return (y->body().position() - held).length();
}

/// The static rollover threshold (g): the tilt table's, tan of the tilt at which the last wheel
/// on the high side leaves the ground, braked on a deck that does not let it slide.
float tiltTable(int car) {
  auto y = openYard(car);
  addStrip(y->scene(), "TiltDeck", -2000, 3.0f);
  y->place({-2000, 0.2f, 0}, 0);
  drive(*y, 0, true, 0, 1, 0, true);
  y->run(2);
  PhysicsWorld& world = y->scene().physics().world();
  std::vector<WheelCollider*> high;
  for (WheelCollider* w : y->scene().findAll<WheelCollider>())
    if (Rigidbody* b = w->attachedRigidbody(); b &&
                                               std::find(y->bodies.begin(), y->bodies.end(), b) != y->bodies.end() &&
                                               b->transform().inverseTransformPoint(w->transform().position()).x < 0)
      high.push_back(w);
  // The deck tilts the vehicle's left side up, as gravity turned about its heading.
  for (float deg = 0; deg < 70; deg += 0.04f) {
    float a = deg * kDeg2Rad;
    world.setGravity({kG * std::sin(a), -kG * std::cos(a), 0});
    y->frame();
    bool lifted = !high.empty();
    for (WheelCollider* w : high) lifted = lifted && w->state().suspensionForce <= 0;
    if (lifted) return std::tan(a);
  }
  return -1;
}

float reverseTop(int car) {
  auto y = openYard(car);
  y->place({kStripX, 0.2f, 4000}, 0);
  settle(*y);
  drive(*y, -1, true, 1, 0, 0, false);
  float top = 0;
  for (int i = 0; i < 40 * 50; ++i) {
    y->frame();
    top = std::max(top, y->car->speed());
  }
  return top;
}

/// deg turned 4 s after a 0.4 s full-lock tap at top speed on the road.
float steeringTap(int car, float& atSpeed) {
  auto y = openYard(car);
  y->place({kStripX, 0.2f, 0}, 0);
  settle(*y);
  drive(*y, 1, true, 1, 0, 0, false);
  float last = 0;
  for (int i = 0; i < 150 * 50; ++i) {
    y->frame();
    if (i % 250 == 0) {
      float v = y->car->speed();
      if (i > 1500 && v - last < 0.3f) break;
      last = v;
    }
  }
  atSpeed = y->car->speed();
  float start = headingDeg(*y), prev = start, turned = 0, most = 0;
  for (int i = 0; i < 20; ++i) {
    drive(*y, 1, true, 1, 0, 1, false);
    y->frame();
    turned += wrap(headingDeg(*y) - prev);
    prev = headingDeg(*y);
  }
  for (int i = 0; i < 200; ++i) {
    drive(*y, 1, true, 1, 0, 0, false);
    y->frame();
    turned += wrap(headingDeg(*y) - prev);
    prev = headingDeg(*y);
    most = std::max(most, std::fabs(turned));
  }
  return most;
}

/// Most lateral acceleration (g) and body roll (deg) holding full lock from 50 km/h (or the top
/// speed, if lower) on the road, with the steering's speed limit lifted so the tyres are the
/// limit; tipped when the body went past 60° of roll. The acceleration is the path's, across
/// the velocity, over 0.2 s: speed times yaw rate would count the turn-in's swing of the body.
void cornering(int car, float top, Row& row, float load = 1) {
  auto y = openYard(car);
  if (load != 1) y->carry(load);
  y->car->steerLateralAccel = 0;
  y->car->highSpeedSteerAngle = y->car->maxSteerAngle;
  y->place({kStripX, 0.2f, 100}, 0);
  settle(*y);
  float target = std::min(50.0f, top - 3);
  drive(*y, 1, true, 1, 0, 0, false);
  for (int i = 0; i < 120 * 50 && y->car->speed() < target; ++i) y->frame();
  constexpr int kSpan = 10;  // frames
  std::vector<Vec3> seen;
  for (int i = 0; i < 6 * 50; ++i) {
    float v = y->car->speed();
    drive(*y, 1, true, v < target ? 1.0f : 0.0f, 0, 1, false);
    y->frame();
    Vec3 vel = y->body().velocity();
    vel.y = 0;
    seen.push_back(vel);
    if (seen.size() > kSpan) {
      Vec3 before = seen[seen.size() - 1 - kSpan];
      Vec3 accel = (vel - before) / (kSpan * kDt);
      Vec3 mid = (vel + before) * 0.5f;
      float speed = mid.length();
      if (speed > 1) row.latG = std::max(row.latG, std::fabs(mid.x * accel.z - mid.z * accel.x) / speed / kG);
    }
    Vec3 up = y->body().rotation() * Vec3::up();
    float roll = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * kRad2Deg;
    row.roll = std::max(row.roll, roll);
    if (roll > 60) row.tipped = true;
  }
}

std::string num(float v, int digits = 1) {
  if (v < 0) return "—";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}
std::string signedNum(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%+.1f", v);
  return b;
}

}  // namespace
}  // namespace snow::bench

int main(int argc, char** argv) {
  using namespace snow::bench;
  std::vector<int> cars;
  for (int i = 1; i < argc; ++i) cars.push_back(std::atoi(argv[i]));
  if (cars.empty())
    for (int i = 0; i < kCatalogueSize; ++i) cars.push_back(i);
  std::printf(
      "| # | vehicle | mass t | 0-30 s | 0-50 s | top km/h | brake 50-0 road m | brake 50-0 snow m | "
      "turning circle m | hill start snow AWD / RWD m in 12 s | "
      "parked on the slope, drift m in 20 s: across, handbrake / foot brake; facing up, handbrake / foot brake | "
      "reverse km/h | "
      "yaw after tap deg (at km/h) | lateral g at the limit, 50 km/h full lock | roll deg | "
      "static rollover threshold g | loaded: cargo x | mass t | 0-50 s | brake 50-0 road m | "
      "lateral g at the limit (roll deg) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (int car : cars) {
    auto probe = openYard(car);
    if (!probe) {
      std::fprintf(stderr, "drive_table: cannot open the yard with vehicle %d\n", car);
      return 1;
    }
    Row r;
    r.name = car >= 0 && car < kCatalogueSize ? kNames[car] : probe->root->name;
    probe.reset();
    accelerate(car, r);
    r.brakeRoad = brakeFrom50(car, kStripX);
    r.brakeSnow = brakeFrom50(car, kSnowStripX);
    r.circle = turningCircle(car);
    r.hillAwd = hillStart(car, true);
    r.hillRwd = hillStart(car, false);
    r.reverse = reverseTop(car);
    r.tapYaw = steeringTap(car, r.tapSpeed);
    cornering(car, r.top, r);
    r.acrossHand = parked(car, 90, true);
    r.acrossFoot = parked(car, 90, false);
    r.upHand = parked(car, 0, true);
    r.upFoot = parked(car, 0, false);
    r.rollover = tiltTable(car);
    r.load = missionLoads(car).heaviest;
    r.t50Loaded = loadedTo50(car, r.load, &r.massLoaded);
    r.brakeLoaded = brakeFrom50(car, kStripX, r.load);
    Row corner;
    cornering(car, r.top, corner, r.load);
    r.latGLoaded = corner.latG;
    r.rollLoaded = corner.roll;
    r.tippedLoaded = corner.tipped;
    std::printf(
        "| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s / %s | %s / %s; %s / %s | %s | %s (%s) | %s%s | %s | %s | "
        "%s | "
        "%s | %s | %s | %s%s (%s) |\n",
        car, r.name.c_str(), num(r.massT).c_str(), num(r.t30).c_str(), num(r.t50).c_str(), num(r.top, 0).c_str(),
        num(r.brakeRoad).c_str(), num(r.brakeSnow).c_str(), num(r.circle).c_str(), signedNum(r.hillAwd).c_str(),
        signedNum(r.hillRwd).c_str(), num(r.acrossHand, 2).c_str(), num(r.acrossFoot, 2).c_str(),
        num(r.upHand, 2).c_str(), num(r.upFoot, 2).c_str(), num(r.reverse, 0).c_str(), num(r.tapYaw, 0).c_str(),
        num(r.tapSpeed, 0).c_str(), num(r.latG, 2).c_str(), r.tipped ? " (tipped)" : "", num(r.roll, 1).c_str(),
        num(r.rollover, 2).c_str(), num(r.load, 2).c_str(), num(r.massLoaded).c_str(), num(r.t50Loaded).c_str(),
        num(r.brakeLoaded).c_str(), num(r.latGLoaded, 2).c_str(), r.tippedLoaded ? " tipped" : "",
        num(r.rollLoaded, 0).c_str());
    std::fflush(stdout);
  }
  return 0;
}
