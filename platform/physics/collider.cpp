/*
 * Turns the fields of each collider into the shape description the physics scene works with,
 * replacing or leaving out bad mesh and terrain input on the way. Activation hands a collider to
 * the scene, rebuild() submits it again after its data changed, and hasShape() compares the fields
 * with a shape applied earlier. Terrain keeps its unscaled heights in samples_, which shape()
 * refills and heightAt() reads, so height queries and the physics shape start from the same
 * numbers.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/physical_limits.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"

namespace snow {
namespace {

// splitmix64: the same hills from the same seed on every machine and every run.
std::uint64_t nextBits(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Keeps the top 24 bits, which a float holds exactly, so the result starts at 0 and stays below 1.
float unit(std::uint64_t& state) { return static_cast<float>(nextBits(state) >> 40) / static_cast<float>(1u << 24); }

// A few crossed sine waves, each finer and lower than the one before, scaled to 0..1. The
// coarsest spans the whole terrain once or so, the finest about a tenth of it.
std::vector<float> rollingHills(int n, int seed) {
  struct Wave {
    float cyclesU, cyclesV, phaseU, phaseV, amplitude;
  };
  // The 32-bit step makes negative seeds usable without sign extension: -1 starts the state at
  // 4294967295.
  std::uint64_t state = static_cast<std::uint32_t>(seed);
  Wave waves[5];
  float scale = 1;
  for (Wave& w : waves) {
    // Each draw advances the state, so reordering these four would change the hills of every seed.
    w.cyclesU = scale * (0.7f + 0.6f * unit(state));
    w.cyclesV = scale * (0.7f + 0.6f * unit(state));
    w.phaseU = 2 * kPi * unit(state);
    w.phaseV = 2 * kPi * unit(state);
    w.amplitude = 1 / scale;
    // The scales run 1, 1.8, 3.24, 5.8 and 10.5, so the last wave has about a tenth of the first
    // one's amplitude.
    scale *= 1.8f;
  }
  std::vector<float> h(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  float lo = 1e30f, hi = -1e30f;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      // Needs n of at least 2, or this divides by zero; both callers clamp the resolution first.
      float u = static_cast<float>(col) / static_cast<float>(n - 1);
      float v = static_cast<float>(row) / static_cast<float>(n - 1);
      float sum = 0;
      for (const Wave& w : waves)
        sum +=
            w.amplitude * std::sin(2 * kPi * w.cyclesU * u + w.phaseU) * std::cos(2 * kPi * w.cyclesV * v + w.phaseV);
      h[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + static_cast<std::size_t>(col)] = sum;
      lo = std::min(lo, sum);
      hi = std::max(hi, sum);
    }
  float span = hi - lo;
  // The lowest sample becomes 0 and the highest 1; a perfectly flat result becomes all zeros
  // instead of dividing by zero.
  for (float& x : h) x = span > 0 ? (x - lo) / span : 0;
  return h;
}

constexpr int kMaxResolution = 4097;

// Searches the object itself, then its parents up to the root. A Rigidbody without a body in the
// world is passed over, so one further up can be the answer.
Rigidbody* nearestBody(const SceneObject& o) {
  for (Transform* t = &o.transform(); t; t = t->parent())
    for (Rigidbody* rb : t->sceneObject().getComponents<Rigidbody>())
      if (rb->hasBody()) return rb;
  return nullptr;
}

void refuse(const Component& c, std::string_view field, const std::string& problem) {
  PhysicsScene::refuse(c, field, problem);
}

}  // namespace

void Collider::onCreate() {}
void Collider::onActivate() { scene().physics().addCollider(*this); }
// onDestroyed() comes through here too, so the flag guards against removing a collider that is not
// registered.
void Collider::onDeactivate() {
  if (registered_) scene().physics().removeCollider(*this);
}
void Collider::onDestroyed() { onDeactivate(); }

void Collider::rebuild() {
  if (registered_) scene().physics().rebuildCollider(*this);
}

// While registered, the recorded owner is the answer; otherwise the hierarchy is searched afresh,
// and a static-only collider gets none.
Rigidbody* Collider::attachedRigidbody() const {
  if (registered_) return owner_;
  return staticOnly() ? nullptr : nearestBody(sceneObject());
}

// Builds the complete shape just to compare it, which the box, sphere and capsule classes avoid by
// overriding this with a direct check of their fields.
bool Collider::hasShape(const ShapeDesc& applied) const {
  ShapeDesc now = shape();
  if (now.index() != applied.index()) return false;
  if (auto* x = std::get_if<BoxShape>(&now)) return x->halfExtents == std::get<BoxShape>(applied).halfExtents;
  if (auto* x = std::get_if<SphereShape>(&now)) return x->radius == std::get<SphereShape>(applied).radius;
  if (auto* x = std::get_if<CapsuleShape>(&now)) {
    const auto& y = std::get<CapsuleShape>(applied);
    return x->radius == y.radius && x->height == y.height;
  }
  // Other kinds match on kind alone: changed vertices or heights are not noticed here, which is
  // why setMesh() calls rebuild() itself.
  return true;
}

void BoxCollider::describeInstance(MeshInstanceDesc& desc) {
  // The debug box is only for colliders with no attached body and no MeshRenderer on their object.
  if (attachedRigidbody() || sceneObject().findComponent("MeshRenderer")) return;
  const RenderWorld& world = scene().renderWorld();
  desc.mesh = &world.unitBox();
  desc.material = &world.debugMaterial();
  desc.castShadows = false;
  desc.debug = true;
  desc.offset = Mat4::trs(center, {}, size);
  desc.hasOffset = true;
}

// The shape wants half extents: a size of 2, 1, 4 gives 1, 0.5, 2.
ShapeDesc BoxCollider::shape() const { return BoxShape{size * 0.5f}; }
bool BoxCollider::hasShape(const ShapeDesc& applied) const {
  const auto* box = std::get_if<BoxShape>(&applied);
  return box && box->halfExtents == size * 0.5f;
}
void BoxCollider::describe(ClassBuilder<BoxCollider>& b) {
  describeCollider(b);
  b.field("size", &BoxCollider::size, rule::range(0, limits::kMaxLength));
}

ShapeDesc SphereCollider::shape() const { return SphereShape{radius}; }
bool SphereCollider::hasShape(const ShapeDesc& applied) const {
  const auto* sphere = std::get_if<SphereShape>(&applied);
  return sphere && sphere->radius == radius;
}
void SphereCollider::describe(ClassBuilder<SphereCollider>& b) {
  describeCollider(b);
  b.field("radius", &SphereCollider::radius, rule::range(0, limits::kMaxLength));
}

ShapeDesc CapsuleCollider::shape() const { return CapsuleShape{radius, height}; }
bool CapsuleCollider::hasShape(const ShapeDesc& applied) const {
  const auto* capsule = std::get_if<CapsuleShape>(&applied);
  return capsule && capsule->radius == radius && capsule->height == height;
}
// Lays the capsule along X for direction 0 and along Z for 2; any other value leaves it upright.
Quat CapsuleCollider::shapeRotation() const {
  // The world's capsules run along Y.
  if (direction == 0) return Quat::angleAxis(-90, Vec3::forward());
  if (direction == 2) return Quat::angleAxis(90, Vec3::right());
  return {};
}
void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& b) {
  describeCollider(b);
  b.field("radius", &CapsuleCollider::radius, rule::range(0, limits::kMaxLength))
      .field("height", &CapsuleCollider::height, rule::range(0, limits::kMaxLength))
      .field("direction", &CapsuleCollider::direction);
}

ShapeDesc MeshCollider::shape() const {
  MeshShape m;
  // Vertices are copied whole, even unused ones, so the numbering that indices and uv rely on
  // stays valid.
  m.vertices = vertices;
  // Integer division rounds down to whole triangles: 8 indices give 6, and the last 2 are left
  // out.
  std::size_t whole = triangles.size() / 3 * 3;
  if (whole != triangles.size())
    refuse(*this, "triangles",
           std::to_string(triangles.size()) + " indices is not whole triangles; the last " +
               std::to_string(triangles.size() - whole) + " are left out");
  m.indices.reserve(whole);
  std::size_t dropped = 0;
  // A triangle is kept or dropped as a unit. With 4 vertices, the indices 0, 1, 4 are dropped
  // together, and the next triangle still starts on a multiple of three.
  for (std::size_t t = 0; t < whole; t += 3) {
    bool ok = true;
    for (std::size_t k = 0; k < 3; ++k)
      ok = ok && triangles[t + k] >= 0 && static_cast<std::size_t>(triangles[t + k]) < vertices.size();
    if (!ok) {
      ++dropped;
      continue;
    }
    for (std::size_t k = 0; k < 3; ++k) m.indices.push_back(static_cast<std::uint32_t>(triangles[t + k]));
  }
  if (dropped)
    refuse(*this, "triangles",
           std::to_string(dropped) + " triangle(s) name a vertex that does not exist (" +
               std::to_string(vertices.size()) + " vertices); they are left out");
  // An empty uv list is valid and raises no complaint; a filled one must pair with the vertices
  // one to one.
  if (!uv.empty() && uv.size() != vertices.size())
    refuse(*this, "uv",
           "needs one per vertex (" + std::to_string(vertices.size()) + "), got " + std::to_string(uv.size()) +
               "; hits carry no texture coordinate");
  else m.uvs = uv;
  return m;
}

// All three lists are replaced before the rebuild, so no shape is made from new vertices with old
// triangles.
void MeshCollider::setMesh(std::vector<Vec3> v, std::vector<int> tris, std::vector<Vec2> uvs) {
  vertices = std::move(v);
  triangles = std::move(tris);
  uv = std::move(uvs);
  rebuild();
}

void MeshCollider::describe(ClassBuilder<MeshCollider>& b) {
  describeCollider(b);
  b.field("vertices", &MeshCollider::vertices)
      .field("triangles", &MeshCollider::triangles)
      .field("uv", &MeshCollider::uv);
}

ShapeDesc TerrainCollider::shape() const {
  int n = resolution;
  if (n < 2 || n > kMaxResolution) {
    // Out-of-range values move to the nearest limit, 1 to 2 and 5000 to 4097, and the count below
    // uses the corrected n.
    n = std::clamp(n, 2, kMaxResolution);
    refuse(*this, "resolution",
           "must be 2.." + std::to_string(kMaxResolution) + ", got " + std::to_string(resolution) + "; using " +
               std::to_string(n));
  }
  Vec3 s{PhysicsScene::positive(*this, "size.x", size.x, PhysicsScene::kMinLength), size.y,
         PhysicsScene::positive(*this, "size.z", size.z, PhysicsScene::kMinLength)};
  if (!std::isfinite(s.y) || s.y < 0) {
    refuse(*this, "size.y", "the height range must be at least 0, got " + formatFloat(size.y) + "; using 0");
    s.y = 0;
  }
  std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  bool finite = std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
  if (heights.size() == count && finite) {
    samples_ = heights;
  } else {
    // Leaving heights empty is the ordinary way to ask for generated hills, so only a filled but
    // unusable list is reported.
    if (!heights.empty())
      refuse(*this, "heights",
             finite ? "has " + std::to_string(heights.size()) + " values, resolution " + std::to_string(n) + " needs " +
                          std::to_string(count) + "; using the hills of hillSeed"
                    : std::string("holds a value that is not a number; using the hills of hillSeed"));
    samples_ = rollingHills(n, hillSeed);
  }
  // Kept beside the samples because the resolution field may hold a refused value or change later,
  // and indexing needs the row length they were made with.
  sampleResolution_ = n;
  HeightFieldShape f;
  f.columns = n;
  f.rows = n;
  f.sizeX = s.x;
  f.sizeZ = s.z;
  f.heights.resize(count);
  // Only the copy for the world is scaled: a sample of 0.5 with size.y 40 becomes 20 m, while
  // samples_ keeps 0.5.
  for (std::size_t i = 0; i < count; ++i) f.heights[i] = samples_[i] * s.y;
  return f;
}

// Fills the samples when a height is asked for before shape() has run. Once filled they are
// returned as they are, so later changes to heights, resolution or hillSeed show only after
// shape() runs again.
const std::vector<float>& TerrainCollider::samples() const {
  if (samples_.empty()) {
    int n = std::clamp(resolution, 2, kMaxResolution);
    std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    samples_ = heights.size() == count ? heights : rollingHills(n, hillSeed);
    sampleResolution_ = n;
  }
  return samples_;
}

float TerrainCollider::heightAt(Vec3 worldPoint) const {
  const std::vector<float>& h = samples();
  int n = sampleResolution_;
  Vec3 s{std::max(size.x, PhysicsScene::kMinLength), std::max(size.y, 0.0f),
         std::max(size.z, PhysicsScene::kMinLength)};
  Transform& t = transform();
  Vec3 local = t.inverseTransformPoint(worldPoint) - center;
  float last = static_cast<float>(n - 1);
  // Converts metres to grid units: with size.x 100 and 5 columns, a local x of 30 gives 1.2, so
  // column 1 with ax 0.2. Points beyond the terrain are clamped and read the height at its edge.
  float fx = std::clamp(local.x / s.x * last, 0.0f, last);
  float fz = std::clamp(local.z / s.z * last, 0.0f, last);
  // On the far edge fx equals n - 1, so the cell is held at n - 2 with ax 1; otherwise col + 1
  // would read past the row.
  int col = std::min(static_cast<int>(fx), n - 2);
  int row = std::min(static_cast<int>(fz), n - 2);
  float ax = fx - static_cast<float>(col), az = fz - static_cast<float>(row);
  auto at = [&](int c, int r) {
    return h[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)];
  };
  // The first digit counts columns, the second rows. With ax 0.2 and az 0.3 the sum is below 1, so
  // the h00 triangle applies: corners h00 0, h10 1 and h01 0.5 give 0.2 + 0.15 = 0.35.
  float h00 = at(col, row), h10 = at(col + 1, row), h01 = at(col, row + 1), h11 = at(col + 1, row + 1);
  // Each cell is two triangles split along the diagonal from (col+1, row) to (col, row+1),
  // as the world's height field is: between samples the surface is flat, not bilinear.
  float y =
      ax + az <= 1 ? h00 + ax * (h10 - h00) + az * (h01 - h00) : h11 + (1 - ax) * (h01 - h11) + (1 - az) * (h10 - h11);
  // Built from the clamped grid position, not the point asked for, and scaled by size.y here
  // because the samples are unscaled.
  Vec3 surface{fx / last * s.x, y * s.y, fz / last * s.z};
  return t.transformPoint(surface + center).y;
}

void TerrainCollider::describe(ClassBuilder<TerrainCollider>& b) {
  describeCollider(b);
  b.field("resolution", &TerrainCollider::resolution)
      .field("size", &TerrainCollider::size, rule::range(0, limits::kMaxLength))
      .field("heights", &TerrainCollider::heights)
      .field("hillSeed", &TerrainCollider::hillSeed);
}

}  // namespace snow
