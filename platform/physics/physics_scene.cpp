/*
 * Keeps components and the physics world in step with each other. Components register through the
 * add methods, which hand the world a key as user data, so that events and ray hits lead back to
 * components. A step pushes changed fields and transforms into the world, runs it, writes body
 * poses back to the transforms and delivers events last. Which body owns a collider or wheel is
 * looked up in a map of objects with bodies; a counter that changes with this map makes remembered
 * placements stale. Fields are compared with the values last applied, so an unchanged component
 * costs little.
 */
#include "platform/physics/physics_scene.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/component_type.h"
#include "platform/log.h"
#include "platform/physics/body_link.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/drawn_poses.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"

namespace snow {
namespace {

// Relative poses are recomputed from transforms every step: rounding must not count as a move,
// or every step would rebuild the body's compound shape.
constexpr float kPoseTolerance = 1e-5f;

// A NaN on either side makes this false, so it counts as different.
bool near(Vec3 a, Vec3 b) { return (a - b).lengthSquared() <= kPoseTolerance * kPoseTolerance; }
bool near(Quat a, Quat b) {
  // q and -q are the same rotation.
  float same = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z), std::fabs(a.w - b.w)});
  // For (0, 0, 0, 1) and (0, 0, 0, -1) `same` is 2 but `flipped` is 0, so they count as near.
  float flipped = std::max({std::fabs(a.x + b.x), std::fabs(a.y + b.y), std::fabs(a.z + b.z), std::fabs(a.w + b.w)});
  return std::min(same, flipped) <= kPoseTolerance;
}
bool near(const Pose& a, const Pose& b) { return near(a.position, b.position) && near(a.rotation, b.rotation); }

// Sizes ignore mirroring: a scale of -2 counts as 2.
Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float maxOf(Vec3 v) { return std::max({v.x, v.y, v.z}); }

// Neither the object nor anything above it is being switched off or destroyed. While a parent
// goes, its children still read as active: they are next.
bool staysLive(const SceneObject& o) {
  for (Transform* t = &o.transform(); t; t = t->parent()) {
    const SceneObject& s = t->sceneObject();
    if (s.isDestroyed() || !s.activeInHierarchy()) return false;
  }
  return true;
}

// Where a point and rotation given in `x`'s own space are in the body space of `owner` (`x`
// itself or an ancestor), worked down the hierarchy: going through world coordinates would
// bring their rounding (0.1 mm a kilometre out) into poses that must stay put.
// Adds `t` and what lies between it and `owner` to the running sums, the top first.
void chainBelow(const Transform* t, const Transform& owner, Vec3& position, Quat& turn, Vec3& scale) {
  // Ends at `owner`, whose own scale the caller has already put into `scale`.
  if (!t || t == &owner) return;
  chainBelow(t->parent(), owner, position, turn, scale);
  // Position first, with the parents' turn and scale: this level's own turn and scale act only on
  // what lies below it. With an owner scale of 2, a child at x = 1 lands at x = 2.
  position += turn * scale.scaled(t->localPosition());
  turn = (turn * t->localRotation()).normalized();
  scale = scale.scaled(t->localScale());
}

Pose bodySpace(const Transform& x, const Transform& owner, Vec3 point, Quat rotation) {
  Vec3 position;
  Quat turn;
  // A body in the world has a position and a rotation but no scale, so the owner's scale has to go
  // into the result. With owner scale 2 and a child at x = 1 with scale 3, the child's point x = 1
  // ends at 2 + 6 * 1 = 8.
  Vec3 scale = owner.lossyScale();
  chainBelow(&x, owner, position, turn, scale);
  return {position + turn * scale.scaled(point), (turn * rotation).normalized()};
}

int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Returns `value` when it is finite and in range, else reports it and returns `minimum`. The field
// itself keeps its bad value. A drag of 0 passes with `zeroAllowed`; a mass of 0 is replaced by
// the minimum mass.
float checked(const Component& c, std::string_view field, float value, float minimum, bool zeroAllowed) {
  bool ok = std::isfinite(value) && (zeroAllowed ? value >= 0 : value > 0);
  if (ok) return value;
  PhysicsScene::refuse(c, field,
                       std::string("must be ") + (zeroAllowed ? "at least 0" : "above 0") + ", got " +
                           formatFloat(value) + "; using " + formatFloat(minimum));
  return minimum;
}

float nonNegative(const Component& c, std::string_view field, float value) { return checked(c, field, value, 0, true); }

}  // namespace

struct PhysicsScene::Impl {
  PhysicsScene& self;
  // Holds a Ref, so the key of a component that has died leads to nullptr.
  std::unordered_map<std::uint64_t, Ref<Component>> byKey;
  std::unordered_map<const Component*, std::uint64_t> keys;
  // Counts up and is not reused, so user data left in an old event cannot lead to a newer
  // component. 0 is not handed out.
  std::uint64_t nextKey = 1;
  // In registration order, so every run does the same world calls in the same order.
  std::vector<Rigidbody*> bodies;
  // Plain pointers: a collider has to go through removeCollider before it dies, or the next step
  // would use a dead one. The same holds for the lists around this one.
  std::vector<Collider*> colliders;
  std::vector<WheelCollider*> wheels;
  std::vector<CharacterController*> characters;
  std::vector<BodyLink*> links;
  std::vector<Rigidbody*> byDepth;  // scratch for the write-back
  // Objects carrying a body in the world: asked for every collider every step, so no casts.
  std::unordered_map<const SceneObject*, Rigidbody*> bodyAt;
  // Changes whenever bodyAt does: a collider's owner may have changed without it moving.
  std::uint64_t layout = 0;
  std::unordered_set<std::string> refused;  // log lines already written
  struct Follower {
    Ref<Transform> self;  // gone with its object
    Pose at;
  };
  // Keyed by address: the Ref in the entry must be checked before the key is followed.
  std::unordered_map<const SceneObject*, Follower> followers;

  explicit Impl(PhysicsScene& s) : self(s) {}
  PhysicsWorld& world() { return self.world_; }

  // The nearest body in the world at `o` or above.
  Rigidbody* bodyAbove(const SceneObject& o) const {
    if (bodyAt.empty()) return nullptr;
    for (Transform* t = &o.transform(); t; t = t->parent())
      if (auto it = bodyAt.find(&t->sceneObject()); it != bodyAt.end()) return it->second;
    return nullptr;
  }

  // Sends only the fields that differ from `applied_`. It records the field as written, not the
  // replacement: a mass of 0 is noted as 0, so it is not sent and refused again at the next step.
  void applyBodyFields(Rigidbody& rb) {
    Rigidbody::Applied& a = rb.applied_;
    BodyId id = rb.id_;
    if (rb.mass != a.mass) {
      a.mass = rb.mass;
      world().setMass(id, PhysicsScene::positive(rb, "mass", rb.mass, kMinMass));
    }
    if (rb.isKinematic != a.isKinematic) {
      a.isKinematic = rb.isKinematic;
      world().setKinematic(id, rb.isKinematic);
    }
    if (rb.useGravity != a.useGravity) world().setUseGravity(id, a.useGravity = rb.useGravity);
    if (rb.freezeRotation != a.freezeRotation) {
      a.freezeRotation = rb.freezeRotation;
      world().setFrozenRotation(id, rb.freezeRotation ? AxisLock::all() : AxisLock{});
    }
    if (rb.drag != a.drag || rb.angularDrag != a.angularDrag) {
      a.drag = rb.drag;
      a.angularDrag = rb.angularDrag;
      world().setDamping(id, nonNegative(rb, "drag", rb.drag), nonNegative(rb, "angularDrag", rb.angularDrag));
    }
    if (rb.automaticCenterOfMass != a.automaticCenterOfMass || rb.centerOfMassField != a.centerOfMass)
      updateMassDistribution(rb);
  }

  // The centre of mass (volume-weighted over the solid colliders unless set) and the reach.
  void updateMassDistribution(Rigidbody& rb) {
    rb.applied_.automaticCenterOfMass = rb.automaticCenterOfMass;
    rb.applied_.centerOfMass = rb.centerOfMassField;
    Vec3 sum;
    float volume = 0, reach = 0;
    for (Collider* c : colliders) {
      if (c->owner_ != &rb || !c->id_) continue;
      // Triggers count for the reach but not for the mass below. A collider 2 m from the body's
      // origin that reaches 0.5 m gives 2.5.
      reach = std::max(reach, c->applied_.pose.position.length() + c->applied_.reach);
      if (c->isTrigger) continue;
      sum += c->applied_.pose.position * c->applied_.volume;
      volume += c->applied_.volume;
    }
    rb.reach_ = reach;
    // Volumes 1 at x = 0 and 3 at x = 2 give 6 / 4 = 1.5. Without any solid volume the centre is
    // the body's origin, which also avoids dividing by 0.
    Vec3 com = rb.automaticCenterOfMass ? (volume > 0 ? sum / volume : Vec3{}) : rb.centerOfMassField;
    if (!com.isFinite()) return;
    // Rounding alone is no reason to set the centre again.
    if (!near(world().centerOfMass(rb.id_), com)) world().setCenterOfMass(rb.id_, com);
  }

  void syncBodyIn(Rigidbody& rb) {
    // Fields go first, so a body just switched to or from kinematic is already of its new kind
    // when its pose is sent.
    applyBodyFields(rb);
    Transform& t = rb.transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    // Exact comparison works because remember() read these values from the same transform: only a
    // later change makes them differ.
    bool moved = !(p == rb.seenPosition_) || !(q == rb.seenRotation_);
    if (rb.isKinematic) {
      // The target replaces the position alone; the rotation still comes from the transform.
      if (rb.hasKinematicTarget_) world().moveKinematic(rb.id_, rb.kinematicTarget_, q);
      else if (moved) world().moveKinematic(rb.id_, p, q);
    } else if (moved) {
      // Code moved a dynamic body: it is put at the new pose outright instead of being moved
      // there.
      world().setPose(rb.id_, p, q);
    }
  }

  void writeBack() {
    byDepth.assign(bodies.begin(), bodies.end());
    // Parents first: a child body's world pose is written under its parent's new pose.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](Rigidbody* a, Rigidbody* b) { return depthOf(a->transform()) < depthOf(b->transform()); });
    for (Rigidbody* rb : byDepth) {
      Transform& t = rb->transform();
      // A kinematic body without a target follows its transform, so there is nothing to write
      // back.
      if (!rb->isKinematic) {
        t.setPosition(world().position(rb->id_));
        t.setRotation(world().rotation(rb->id_));
      } else if (rb->hasKinematicTarget_) {
        t.setPosition(rb->kinematicTarget_);
        // A target lasts for one step.
        rb->hasKinematicTarget_ = false;
      }
    }
    // After all the writes, so that the next syncBodyIn compares with the final transforms and
    // does not take this write-back for a move made by code.
    for (Rigidbody* rb : bodies) remember(*rb);
  }

  // Reads the transform, not the world: a pose set under a parent may come back rounded, and the
  // later comparison is exact.
  static void remember(Rigidbody& rb) {
    rb.seenPosition_ = rb.transform().position();
    rb.seenRotation_ = rb.transform().rotation();
  }

  // The shape as the world gets it: refused values replaced, the transform's scale applied.
  ShapeDesc worldShape(const Collider& c, ShapeDesc shape, Vec3 scale, float& volume, float& reach) const {
    // The scale in the shape's own frame. A capsule laid along X with scale (3, 1, 1) gets about
    // (1, 3, 1), so the 3 lengthens its height. The turn can flip signs, hence the absolute
    // values.
    Vec3 k = absolute(c.shapeRotation().inverse() * scale);
    // The floor after scaling: a scale of 0 still gives a shape with some size.
    auto len = [&](float v) { return std::max(v, kMinLength); };
    if (auto* box = std::get_if<BoxShape>(&shape)) {
      // Checked as full sizes because that is what the `size` field holds, so a message quotes the
      // number that was set. A size of 2 with scale 3 gives a half extent of 3.
      Vec3 full = box->halfExtents * 2;
      full = {PhysicsScene::positive(c, "size.x", full.x, kMinLength),
              PhysicsScene::positive(c, "size.y", full.y, kMinLength),
              PhysicsScene::positive(c, "size.z", full.z, kMinLength)};
      Vec3 h = full.scaled(k) * 0.5f;
      h = {len(h.x), len(h.y), len(h.z)};
      box->halfExtents = h;
      volume = 8 * h.x * h.y * h.z;
      reach = h.length();
    } else if (auto* sphere = std::get_if<SphereShape>(&shape)) {
      // A sphere stays a sphere: the largest axis decides. Radius 0.5 with scale (1, 2, 1) becomes
      // 1.
      sphere->radius = len(PhysicsScene::positive(c, "radius", sphere->radius, kMinLength) * maxOf(k));
      volume = 4.0f / 3.0f * kPi * std::pow(sphere->radius, 3.0f);
      reach = sphere->radius;
    } else if (auto* cap = std::get_if<CapsuleShape>(&shape)) {
      // The wider of the two axes across the capsule sets the radius; its own Y scales the height.
      cap->radius = len(PhysicsScene::positive(c, "radius", cap->radius, kMinLength) * std::max(k.x, k.z));
      cap->height = len(PhysicsScene::positive(c, "height", cap->height, kMinLength) * k.y);
      // The height includes both caps: height 2 and radius 0.5 leave a cylinder of 1. When the
      // caps meet or overlap it is 0, and the volume is that of a sphere.
      float cylinder = std::max(0.0f, cap->height - 2 * cap->radius);
      volume = kPi * cap->radius * cap->radius * (cylinder + 4.0f / 3.0f * cap->radius);
      reach = std::max(cap->radius, cap->height * 0.5f);
    } else if (auto* mesh = std::get_if<MeshShape>(&shape)) {
      // The bounds start inside out, so the first vertex sets both.
      Vec3 lo{1e30f, 1e30f, 1e30f}, hi = -lo;
      reach = 0;
      for (Vec3& v : mesh->vertices) {
        v = v.scaled(k);
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        reach = std::max(reach, v.length());
      }
      Vec3 ext = mesh->vertices.empty() ? Vec3{} : hi - lo;
      // The volume of the bounding box stands in for that of the mesh. A flat mesh along an axis
      // gets 0 and adds nothing to the centre of mass.
      volume = ext.x * ext.y * ext.z;
    } else if (auto* field = std::get_if<HeightFieldShape>(&shape)) {
      field->sizeX = len(field->sizeX * k.x);
      field->sizeZ = len(field->sizeZ * k.z);
      float top = 0;
      // Scales each height in place and gathers the tallest in the same pass.
      for (float& h : field->heights) top = std::max(top, std::fabs(h *= k.y));
      // Height fields are static, so they have no share in a body's centre of mass. The reach runs
      // across the whole field, as its pose is at a corner.
      volume = 0;
      reach = Vec3{field->sizeX, top, field->sizeZ}.length();
    }
    return shape;
  }

  // A layer outside 0 to kLayerCount - 1 is treated as 0; reconcile reports it when it creates the
  // collider.
  int layerOf(const Collider& c) const {
    int layer = c.sceneObject().layer;
    if (layer >= 0 && layer < kLayerCount) return layer;
    return 0;
  }

  // Makes the world match the collider: creates it, re-creates it where an in-place change
  // cannot do, or updates it. `force` re-creates it whatever changed.
  void reconcile(Collider& c, bool force) {
    Transform& t = c.transform();
    Collider::Applied& a = c.applied_;
    Rigidbody* owner = c.owner_;
    // Nothing about it changed (nearly every collider, every step): nothing to do.
    if (!force && c.id_ && c.isTrigger == a.isTrigger && c.friction == a.friction && c.bounciness == a.bounciness &&
        c.sceneObject().layer == a.layer && a.center == c.center && (!c.shapeFollowsFields() || c.hasShape(a.shape)) &&
        a.shapeRotation == c.shapeRotation() && a.placed.matches(t, owner ? &owner->transform() : nullptr, layout))
      return;
    // Starts from what was last applied, which still holds when only a field such as the friction
    // has changed.
    Pose pose = a.pose;
    Vec3 scale = a.scale;
    Quat turn = c.shapeRotation();
    // Unmoved since the last step (nearly every collider): what was worked out then holds.
    bool unmoved = !force && c.id_ && a.center == c.center && a.shapeRotation == turn &&
                   a.placed.matches(t, owner ? &owner->transform() : nullptr, layout);
    if (!unmoved) {
      owner = c.staticOnly() ? nullptr : bodyAbove(c.sceneObject());
      // Relative to the body when there is one, else in the world. Both forms already contain the
      // collider's centre and the turn of its shape.
      pose = owner ? bodySpace(t, owner->transform(), c.center, turn)
                   : Pose{t.transformPoint(c.center), (t.rotation() * turn).normalized()};
      scale = absolute(t.lossyScale());
      // Stamped against the owner just found, so the next step can tell that neither side moved
      // without working out the pose.
      a.placed.take(t, owner ? &owner->transform() : nullptr, layout);
      a.center = c.center;
      a.shapeRotation = turn;
    }
    // Owner, trigger flag, scale and shape cannot be changed in place here. The scale is compared
    // with the one last built in, so small changes add up until they exceed the tolerance.
    bool recreate = force || owner != c.owner_ || c.isTrigger != a.isTrigger || (!unmoved && !near(scale, a.scale)) ||
                    (c.shapeFollowsFields() && !c.hasShape(a.shape));
    if (recreate) {
      ShapeDesc raw = c.shape();
      // Kept because destroyInWorld clears the owner, and the body losing the collider needs its
      // mass centre worked out again.
      Rigidbody* before = c.owner_;
      destroyInWorld(c);
      // Mesh and terrain shapes are not compared from step to step, so no copy of their data is
      // kept.
      a.shape = c.shapeFollowsFields() ? raw : ShapeDesc{};
      a.pose = pose;
      a.scale = scale;
      a.isTrigger = c.isTrigger;
      a.friction = c.friction;
      a.bounciness = c.bounciness;
      a.layer = layerOf(c);
      if (c.sceneObject().layer != a.layer)
        PhysicsScene::refuse(c, "layer",
                             "layers are 0..31, got " + std::to_string(c.sceneObject().layer) + "; using 0");
      ColliderDesc d;
      d.shape = worldShape(c, std::move(raw), scale, a.volume, a.reach);
      d.pose = pose;
      d.isTrigger = c.isTrigger;
      d.layer = a.layer;
      d.friction = nonNegative(c, "friction", c.friction);
      d.restitution = nonNegative(c, "bounciness", c.bounciness);
      d.userData = self.key(c);
      // An empty body id makes the collider static.
      c.id_ = world().createCollider(d, owner ? owner->id_ : BodyId{});
      c.owner_ = owner;
      if (before && before != owner && before->hasBody()) updateMassDistribution(*before);
      if (owner) updateMassDistribution(*owner);
      if (!owner && c.isTrigger) wakeAround(c);
      return;
    }
    // Not in the world, so there is nothing to update in place.
    if (!c.id_) return;
    // `a.pose` is the pose last sent, so a slow creep below the tolerance adds up over the steps
    // until it is sent.
    if (!unmoved && !near(pose, a.pose)) {
      a.pose = pose;
      world().setLocalPose(c.id_, pose);
      if (owner) updateMassDistribution(*owner);
    }
    // The field is recorded as written and the checked value is sent, so a refused number is not
    // tried again while it stays the same.
    if (c.friction != a.friction) world().setFriction(c.id_, nonNegative(c, "friction", a.friction = c.friction));
    if (c.bounciness != a.bounciness)
      world().setRestitution(c.id_, nonNegative(c, "bounciness", a.bounciness = c.bounciness));
    // A layer of 40 was applied as 0 and so differs from `a.layer` at each step; the second test
    // keeps it from being sent again.
    if (c.sceneObject().layer != a.layer && layerOf(c) != a.layer) world().setLayer(c.id_, a.layer = layerOf(c));
  }

  // Takes the collider out of the world but leaves it registered and keeps its key, so reconcile
  // can create it again. The id may already be dead when its body went first.
  void destroyInWorld(Collider& c) {
    if (c.id_ && world().isValid(c.id_)) world().destroyCollider(c.id_);
    c.id_ = {};
    c.owner_ = nullptr;
  }

  // Still bodies are not tested against still colliders: a trigger switched on where a body
  // rests would never notice it. (The world wakes them itself when a static collider moves.)
  void wakeAround(const Collider& c) {
    // The callers' collider has no owner, so this pose is in world space.
    Vec3 centre = c.applied_.pose.position;
    for (Rigidbody* rb : bodies) {
      if (rb->isKinematic) continue;
      // Tests bounding spheres: a trigger reaching 2 m and a body reaching 1 m wake the body
      // within 3 m. This may wake a body that does not touch, but does not pass over one for its
      // shape.
      float r = c.applied_.reach + rb->reach_;
      if ((rb->transform().position() - centre).lengthSquared() <= r * r) world().wakeUp(rb->id_);
    }
  }

  // Wheels have no in-place update: a real difference removes the wheel and adds it again.
  void reconcile(WheelCollider& w, bool force) {
    const WheelCollider::Applied& a = w.applied_;
    Rigidbody* owner = w.owner_;
    // Nothing about it changed (every wheel, nearly every step): nothing to do.
    if (!force && w.id_ && a.radius == w.radius && a.suspensionDistance == w.suspensionDistance &&
        a.wheelMass == w.wheelMass && a.spring == w.spring && a.damper == w.damper &&
        a.forwardStiffness == w.forwardStiffness && a.sidewaysStiffness == w.sidewaysStiffness &&
        w.placed_.matches(w.transform(), owner ? &owner->transform() : nullptr, layout))
      return;
    // Keeps the old position for now; it is worked out again only when the placement stamp no
    // longer matches.
    WheelCollider::Applied want{w.radius, w.suspensionDistance, w.wheelMass,         w.spring,
                                w.damper, w.forwardStiffness,   w.sidewaysStiffness, a.position};
    Transform& t = w.transform();
    if (force || !w.id_ || !w.placed_.matches(t, owner ? &owner->transform() : nullptr, layout)) {
      owner = bodyAbove(w.sceneObject());
      want.position = owner ? bodySpace(t, owner->transform(), {}, {}).position : Vec3{};
      w.placed_.take(t, owner ? &owner->transform() : nullptr, layout);
    }
    // The stamp also goes stale when some other body comes or goes. If the wheel still sits at the
    // same place on the same body, it is left alone, and only the stamp was renewed.
    bool same = a.radius == want.radius && a.suspensionDistance == want.suspensionDistance &&
                a.wheelMass == want.wheelMass && a.spring == want.spring && a.damper == want.damper &&
                a.forwardStiffness == want.forwardStiffness && a.sidewaysStiffness == want.sidewaysStiffness &&
                near(a.position, want.position);
    if (!force && same && owner == w.owner_) return;
    if (w.id_ && world().isValid(w.id_)) world().removeWheel(w.id_);
    w.id_ = {};
    w.owner_ = owner;
    w.applied_ = want;
    // A wheel needs a body. Without one it stays registered and out of the world, and a later
    // reconcile looks for an owner again.
    if (!owner) return;
    WheelDesc d;
    d.position = want.position;
    d.radius = PhysicsScene::positive(w, "radius", w.radius, kMinLength);
    d.suspensionDistance = nonNegative(w, "suspensionDistance", w.suspensionDistance);
    d.mass = PhysicsScene::positive(w, "wheelMass", w.wheelMass, kMinMass);
    d.spring = nonNegative(w, "spring", w.spring);
    d.damper = nonNegative(w, "damper", w.damper);
    d.forwardFriction.stiffness = nonNegative(w, "forwardStiffness", w.forwardStiffness);
    d.sidewaysFriction.stiffness = nonNegative(w, "sidewaysStiffness", w.sidewaysStiffness);
    d.userData = self.key(w);
    w.id_ = world().addWheel(owner->id_, d);
    // The new wheel knows nothing of the torques and steering set before, so they are sent again.
    pushDrive(w);
  }

  void pushDrive(WheelCollider& w) {
    // The values stay in the component until the wheel is made.
    if (!w.id_) return;
    world().setMotorTorque(w.id_, w.motorTorque_);
    world().setBrakeTorque(w.id_, w.brakeTorque_);
    world().setSteerAngle(w.id_, w.steerAngle_);
  }

  // Keys live while their component is in the world: one that comes back gets a new one.
  void forget(const Component& c) {
    // Both maps must lose the entry together. A key left under this address could otherwise pass
    // to a new component allocated at the same place.
    auto it = keys.find(&c);
    if (it == keys.end()) return;
    byKey.erase(it->second);
    keys.erase(it);
  }

  // The structure follows a body coming or going.
  void adoptUnder(Rigidbody& rb) {
    // The caller has already entered the body in `bodyAt` and changed `layout`, so the stamps fail
    // and the owners are looked up again without `force`. What sits under a nearer body keeps that
    // one.
    for (Collider* c : rb.sceneObject().getComponentsInChildren<Collider>())
      if (c->registered_) reconcile(*c, false);
    for (WheelCollider* w : rb.sceneObject().getComponentsInChildren<WheelCollider>())
      if (w->registered_) reconcile(*w, false);
    // Asks the whole list, since a joint elsewhere in the scene may be waiting for this body.
    for (BodyLink* l : links) l->linkBodies();
  }

  SceneObject* objectOfBody(BodyId id) const {
    Rigidbody* rb = self.bodyOf(id);
    return rb ? &rb->sceneObject() : nullptr;
  }

  template <class Call>
  void deliver(std::initializer_list<SceneObject*> receivers, const char* moment, Call call) {
    // A collider often sits on the same object as its body. Remembering who was served gives such
    // an object the event once.
    std::vector<SceneObject*> seen;
    for (SceneObject* o : receivers) {
      if (!o || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
      seen.push_back(o);
      // Checked at each receiver's turn, as an earlier handler may have switched it off or
      // destroyed it.
      if (o->isDestroyed() || !o->activeInHierarchy()) continue;
      // A handler may add components: those wait for the next event.
      const auto& cs = o->components();
      std::size_t n = cs.size();
      // Bounded by the old count and the current one, so a list that shrinks during a handler is
      // not read past its end.
      for (std::size_t i = 0; i < n && i < cs.size(); ++i) {
        Component& c = *cs[i];
        if (!c.isActiveAndEnabled()) continue;
        self.scene_.guarded(c, moment, [&] { call(c); });
      }
    }
  }

  void deliverEvents() {
    // Copies: a handler may create or destroy colliders, which the world's lists must survive.
    std::vector<TriggerEvent> triggers = world().triggerEvents();
    std::vector<CollisionEvent> collisions = world().collisionEvents();
    for (const TriggerEvent& e : triggers) {
      if (e.kind != TriggerEvent::Kind::Enter) continue;
      Component* tc = self.componentOf(e.triggerUserData);
      Component* oc = self.componentOf(e.otherUserData);
      // The component may have left the world since, through an earlier handler for instance; its
      // key then leads nowhere.
      if (!tc || !oc) continue;
      // The cast gives nullptr for a walking character, which leaves `other` empty while
      // `otherObject` still names its object.
      TriggerEntry entry{dynamic_cast<Collider*>(tc), dynamic_cast<Collider*>(oc), &tc->sceneObject(),
                         &oc->sceneObject()};
      deliver({&tc->sceneObject(), objectOfBody(e.triggerBody), &oc->sceneObject(), objectOfBody(e.otherBody)},
              "onTriggerEntry", [&](Component& c) { c.onTriggerEntry(entry); });
    }
    for (const CollisionEvent& e : collisions) {
      Component* a = self.componentOf(e.userDataA);
      Component* b = self.componentOf(e.userDataB);
      if (!a || !b) continue;
      Collision forA;
      forA.collider = dynamic_cast<Collider*>(a);
      forA.other = dynamic_cast<Collider*>(b);
      forA.otherBody = self.bodyOf(e.bodyB);
      forA.otherObject = &b->sceneObject();
      forA.relativeVelocity = e.relativeVelocity;
      forA.relativeSpeed = e.relativeSpeed;
      for (int i = 0; i < e.pointCount; ++i)
        forA.contacts.push_back(
            {e.points[static_cast<std::size_t>(i)].point, e.points[static_cast<std::size_t>(i)].normal});
      // The same contact seen from B: the sides swap, and the velocity and normals turn round.
      // Speed and contact points are the same for both.
      Collision forB = forA;
      forB.collider = forA.other;
      forB.other = forA.collider;
      forB.otherBody = self.bodyOf(e.bodyA);
      forB.otherObject = &a->sceneObject();
      forB.relativeVelocity = -e.relativeVelocity;
      for (ContactInfo& p : forB.contacts) p.normal = -p.normal;
      deliver({&a->sceneObject(), objectOfBody(e.bodyA)}, "onCollision", [&](Component& c) { c.onCollision(forA); });
      deliver({&b->sceneObject(), objectOfBody(e.bodyB)}, "onCollision", [&](Component& c) { c.onCollision(forB); });
    }
  }
};

// The world's warning handler captures `this`, so the scene's physics must stay at one address.
PhysicsScene::PhysicsScene(Scene& scene, Log& log) : scene_(scene), log_(log), impl_(std::make_unique<Impl>(*this)) {
  world_.setWarningHandler([this](std::string_view line) { log_.warning(line); });
}

// Defined here because deleting Impl needs its full definition.
PhysicsScene::~PhysicsScene() = default;

void PhysicsScene::step(float dt) {
  Impl& m = *impl_;
  for (Rigidbody* rb : m.bodies) m.syncBodyIn(*rb);
  for (Collider* c : m.colliders) m.reconcile(*c, false);
  // Torques and steering reach the world when set; a wheel made again gets them from reconcile.
  for (WheelCollider* w : m.wheels) m.reconcile(*w, false);
  for (CharacterController* c : m.characters) c->followTransform();
  // From the transform, not the world: a body code moved is drawn from where code put it.
  for (Rigidbody* rb : m.bodies) rb->drawFrom_ = {rb->transform().position(), rb->transform().rotation()};
  world_.step(dt);
  // Before the events, so that handlers find the transforms at the poses of this step.
  m.writeBack();
  for (Rigidbody* rb : m.bodies) {
    // Taken before the events: if a handler then moves the body, its transform no longer equals
    // `drawTo_`, and drawnPoses shows it where it was put.
    rb->drawTo_ = {rb->transform().position(), rb->transform().rotation()};
    rb->stepped_ = true;
  }
  m.deliverEvents();
}

// Blends each body between its poses before and after the last step: a share of 0 gives the pose
// before, 1 the pose after. A share that is not finite counts as 1.
DrawnPoses PhysicsScene::drawnPoses(float share) const {
  DrawnPoses out;
  share = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f;
  for (const Rigidbody* rb : impl_->bodies) {
    // A body added since the last step has no two poses to blend yet.
    if (!rb->stepped_) continue;
    const Transform& t = rb->transform();
    const Pose& to = rb->drawTo_;
    // Moved by code since the step (a teleport): drawn where it is now.
    if (!(t.position() == to.position) || !(t.rotation() == to.rotation)) continue;
    const Pose& from = rb->drawFrom_;
    // A body that stood still needs no entry: it is drawn at its real pose.
    if (from.position == to.position && from.rotation == to.rotation) continue;
    // The shorter way round: q and -q are the same turn.
    Quat a = from.rotation, b = to.rotation;
    // A negative dot product means the two are more than half a turn apart as written; negating
    // one gives the same rotation on the near side.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) a = {-a.x, -a.y, -a.z, -a.w};
    float u = 1 - share;
    // Blended component by component and brought back to length 1, because the blend of two unit
    // quaternions is shorter than that.
    Quat turn =
        Quat{a.x * u + b.x * share, a.y * u + b.y * share, a.z * u + b.z * share, a.w * u + b.w * share}.normalized();
    DrawnPoses::Shift s;
    // The turn that takes the pose after the step to the drawn one, so it applies to whatever
    // rides on the body as well.
    s.rotation = (turn * b.inverse()).normalized();
    // The shift turns about the world's origin, so the turned position is taken off again. Going
    // from x = 1 to x = 2 without turning, a share of 0.25 blends to 1.25 and stores -0.75;
    // applied to the real 2 it gives 1.25.
    s.position = lerp(from.position, to.position, share) - s.rotation * to.position;
    out.shift(rb->sceneObject(), s);
  }
  for (auto& [follower, at] : impl_->followers)
    if (at.self.get()) out.place(*follower, at.at);
  return out;
}

void PhysicsScene::drawFollowerAt(const SceneObject& follower, std::optional<Pose> at) {
  // The sum tests all four parts at once: a NaN or an infinity in any of them makes it not finite.
  // Such a pose, like an empty one, removes the follower's entry.
  if (at && at->position.isFinite() && std::isfinite(at->rotation.w + at->rotation.x + at->rotation.y + at->rotation.z))
    impl_->followers[&follower] = {Ref<Transform>(&follower.transform()), *at};
  else impl_->followers.erase(&follower);
}

std::optional<RaycastResult> PhysicsScene::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                   std::uint32_t layerMask, bool hitTriggers) const {
  QueryFilter filter;
  filter.layerMask = layerMask;
  filter.hitTriggers = hitTriggers;
  std::optional<RaycastHit> hit = world_.raycast(origin, direction, maxDistance, filter);
  if (!hit) return std::nullopt;
  RaycastResult r;
  r.point = hit->point;
  r.normal = hit->normal;
  r.distance = hit->distance;
  r.textureCoord = hit->textureCoord;
  r.triangleIndex = hit->triangleIndex;
  Component* c = componentOf(hit->userData);
  // A hit on a character gives an object but no collider. The pointers in the result are plain
  // ones and must not be kept beyond the life of what they point to.
  r.collider = dynamic_cast<Collider*>(c);
  r.body = bodyOf(hit->body);
  r.object = c ? &c->sceneObject() : nullptr;
  return r;
}

Collider* PhysicsScene::colliderOf(ColliderId id) const {
  return world_.isValid(id) ? dynamic_cast<Collider*>(componentOf(world_.userData(id))) : nullptr;
}

Rigidbody* PhysicsScene::bodyOf(BodyId id) const {
  return world_.isValid(id) ? dynamic_cast<Rigidbody*>(componentOf(world_.userData(id))) : nullptr;
}

// Gives nullptr for a key that was forgotten as well as for one whose component has died.
Component* PhysicsScene::componentOf(std::uint64_t userData) const {
  auto it = impl_->byKey.find(userData);
  return it == impl_->byKey.end() ? nullptr : it->second.get();
}

std::uint64_t PhysicsScene::key(Component& c) {
  // Adds a key only when the component has none, so a collider created again keeps its key until
  // forget() drops it.
  auto [it, made] = impl_->keys.try_emplace(&c, impl_->nextKey);
  if (made) {
    ++impl_->nextKey;
    impl_->byKey[it->second] = Ref<Component>(&c);
  }
  return it->second;
}

float PhysicsScene::positive(const Component& c, std::string_view field, float value, float minimum) {
  return checked(c, field, value, minimum, false);
}

void PhysicsScene::refuse(const Component& c, std::string_view field, std::string_view problem) {
  std::string line = "bad value in " + c.sceneObject().path() + " (" + c.type().name + "." + std::string(field) +
                     "): " + std::string(problem);
  Scene& s = c.scene();
  // Compares the whole line, value included: the same bad value is logged once, a different one
  // again. Without physics there is no such memory, and the line is written each time.
  if (s.hasPhysics() && !s.physics().impl_->refused.insert(line).second) return;
  c.log().error(line);
}

void PhysicsScene::addBody(Rigidbody& rb) {
  if (rb.id_) return;
  Transform& t = rb.transform();
  BodyDesc d;
  d.position = t.position();
  d.rotation = t.rotation();
  d.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
  d.mass = positive(rb, "mass", rb.mass, kMinMass);
  d.useGravity = rb.useGravity;
  d.freezeRotation = rb.freezeRotation ? AxisLock::all() : AxisLock{};
  d.linearDamping = nonNegative(rb, "drag", rb.drag);
  d.angularDamping = nonNegative(rb, "angularDrag", rb.angularDrag);
  d.userData = key(rb);
  rb.id_ = world_.createBody(d);
  if (!rb.id_) return;
  // Filled by position, so it must follow the order of the members of Applied. With the fields
  // recorded here, the next step finds nothing to send.
  rb.applied_ = {rb.mass,       rb.drag,           rb.angularDrag,           rb.isKinematic,
                 rb.useGravity, rb.freezeRotation, rb.automaticCenterOfMass, rb.centerOfMassField};
  rb.hasKinematicTarget_ = false;
  Impl::remember(rb);
  impl_->bodies.push_back(&rb);
  // With two bodies on one object the first keeps the place.
  impl_->bodyAt.try_emplace(&rb.sceneObject(), &rb);
  ++impl_->layout;
  // Comes after the map and counter are up to date, since the owners are looked up through them.
  impl_->adoptUnder(rb);
  // Needed even when no collider was adopted: the fields for the centre of mass are already noted
  // as applied, so applyBodyFields would not send them.
  impl_->updateMassDistribution(rb);
}

void PhysicsScene::removeBody(Rigidbody& rb) {
  if (!rb.id_) return;
  Impl& m = *impl_;
  // The world takes the body's colliders, wheels and joints along with it.
  std::vector<Collider*> orphans;
  for (Collider* c : m.colliders)
    if (c->owner_ == &rb) {
      // Cleared by hand, as these ids die with the body. The list remembers which colliders to
      // place again once `owner_` is gone.
      c->id_ = {};
      c->owner_ = nullptr;
      orphans.push_back(c);
    }
  std::vector<WheelCollider*> wheels;
  for (WheelCollider* w : m.wheels)
    if (w->owner_ == &rb) {
      w->id_ = {};
      w->owner_ = nullptr;
      wheels.push_back(w);
    }
  world_.destroyBody(rb.id_);
  rb.id_ = {};
  // Gone from the list before the search below, so the body cannot be chosen as its own successor.
  std::erase(m.bodies, &rb);
  m.forget(rb);
  ++m.layout;
  // If the entry names another body on the same object, it stays.
  if (auto it = m.bodyAt.find(&rb.sceneObject()); it != m.bodyAt.end() && it->second == &rb) {
    m.bodyAt.erase(it);
    // A second body on the same object (odd, but allowed) takes over.
    for (Rigidbody* other : m.bodies)
      if (&other->sceneObject() == &rb.sceneObject()) m.bodyAt.try_emplace(&rb.sceneObject(), other);
  }
  // Only after destroyBody, because a joint drops its id when the world no longer knows it.
  for (BodyLink* l : m.links) l->bodyLeft();
  // What stays behind falls to the next body up, or stands still.
  for (Collider* c : orphans)
    if (staysLive(c->sceneObject())) m.reconcile(*c, true);
  for (WheelCollider* w : wheels)
    if (staysLive(w->sceneObject())) m.reconcile(*w, true);
}

void PhysicsScene::addCollider(Collider& c) {
  // Makes a repeated call harmless: a second entry in the list would have the collider handled
  // twice per step.
  if (c.registered_) return;
  c.registered_ = true;
  impl_->colliders.push_back(&c);
  impl_->reconcile(c, true);
}

void PhysicsScene::removeCollider(Collider& c) {
  if (!c.registered_) return;
  // Read before destroyInWorld clears it; the body left behind needs a new centre of mass and
  // reach.
  Rigidbody* owner = c.owner_;
  impl_->destroyInWorld(c);
  c.registered_ = false;
  std::erase(impl_->colliders, &c);
  impl_->forget(c);
  if (owner && owner->hasBody()) impl_->updateMassDistribution(*owner);
}

void PhysicsScene::rebuildCollider(Collider& c) {
  // One that is not registered needs nothing: addCollider builds it from the fields it has then.
  if (c.registered_) impl_->reconcile(c, true);
}

void PhysicsScene::addWheel(WheelCollider& w) {
  if (w.registered_) return;
  w.registered_ = true;
  impl_->wheels.push_back(&w);
  impl_->reconcile(w, true);
}

void PhysicsScene::removeWheel(WheelCollider& w) {
  if (!w.registered_) return;
  // The wheel may already have gone together with its body.
  if (w.id_ && world_.isValid(w.id_)) world_.removeWheel(w.id_);
  w.id_ = {};
  w.owner_ = nullptr;
  w.registered_ = false;
  std::erase(impl_->wheels, &w);
  impl_->forget(w);
}

void PhysicsScene::addCharacter(CharacterController& c) {
  if (c.id_) return;
  CharacterDesc d;
  d.radius = positive(c, "radius", c.radius, kMinLength);
  d.height = positive(c, "height", c.height, kMinLength);
  // The height includes both caps, so it cannot be below two radii: radius 0.5 with height 0.8
  // becomes 1.
  if (d.height < 2 * d.radius) {
    refuse(c, "height",
           "must be at least twice the radius, got " + formatFloat(c.height) + "; using " + formatFloat(2 * d.radius));
    d.height = 2 * d.radius;
  }
  d.position = c.transform().position() + c.capsuleOffset();
  d.stepOffset = nonNegative(c, "stepOffset", c.stepOffset);
  // NaN and infinity give 45 degrees; other values are held between 0 and 90.
  d.slopeLimit = std::isfinite(c.slopeLimit) ? std::clamp(c.slopeLimit, 0.0f, 90.0f) : 45.0f;
  // Goes to the nearest valid layer, so with 32 layers 40 becomes 31.
  d.layer = std::clamp(c.sceneObject().layer, 0, kLayerCount - 1);
  d.userData = key(c);
  c.id_ = world_.createCharacter(d);
  c.seenPosition_ = c.transform().position();
  // Listed only when the world made it, which matches removeCharacter returning early without an
  // id.
  if (c.id_) impl_->characters.push_back(&c);
}

void PhysicsScene::removeCharacter(CharacterController& c) {
  if (!c.id_) return;
  if (world_.isValid(c.id_)) world_.destroyCharacter(c.id_);
  c.id_ = {};
  std::erase(impl_->characters, &c);
  impl_->forget(c);
}

void PhysicsScene::addLink(BodyLink& link) {
  // A joint adds itself at its first frame and again at later activations; it is listed once, so
  // it is asked once per body change.
  if (std::find(impl_->links.begin(), impl_->links.end(), &link) == impl_->links.end()) impl_->links.push_back(&link);
}

// Does nothing for a link that is not listed, so it may be called twice.
void PhysicsScene::removeLink(BodyLink& link) { std::erase(impl_->links, &link); }

}  // namespace snow
