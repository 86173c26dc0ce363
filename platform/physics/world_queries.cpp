// Ray casts, shape sweeps and overlaps, with what they hit named by collider.
#include "platform/physics/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace snow {

// Queries
RaycastHit PhysicsWorld::Impl::makeHit(const btCollisionObject* obj, int part, int index, const btVector3& point,
                                       const btVector3& normal, float distance) const {
  // Colliders are looked up from the object plus part and index, since one Bullet object may stand
  // for several. When no record is found, the hit still carries point, normal and distance, and
  // its other fields keep their defaults.
  const ColliderRec* c = colliders.get(colliderOf(obj, part, index));
  if (!c) {
    RaycastHit h;
    h.point = toVec(point);
    h.normal = toVec(normal);
    h.distance = distance;
    return h;
  }
  return makeHit(*c, part, index, point, normal, distance);
}

RaycastHit PhysicsWorld::Impl::makeHit(const ColliderRec& rec, int part, int index, const btVector3& point,
                                       const btVector3& normal, float distance) const {
  RaycastHit h;
  h.point = toVec(point);
  // A zero normal is passed on unchanged, as normalizing it would divide by zero.
  h.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
  h.distance = distance;
  h.collider = rec.id;
  const ColliderRec* c = &rec;
  h.body = c->body;
  h.userData = c->userData;
  if (c->kind == ShapeKind::HeightField) {
    // The world point is brought into the collider's frame, where x and z run from 0 to the
    // field's size: 50 along a sizeX of 200 gives u = 0.25. The clamp absorbs rounding at the
    // edges.
    btVector3 local = colliderTransform(*c).inverse() * point;
    h.textureCoord = {std::clamp(local.x() / c->sizeX, 0.0f, 1.0f), std::clamp(local.z() / c->sizeZ, 0.0f, 1.0f)};
  } else if (c->kind == ShapeKind::Mesh && part >= 0 && index >= 0 &&
             static_cast<size_t>(index) * 3 + 2 < c->indices.size()) {
    h.triangleIndex = index;
    btVector3 local = colliderTransform(*c).inverse() * point;
    // Triangle 4 has its corners at indices 12, 13 and 14. The branch condition has already
    // checked that the last of the three exists.
    size_t t = static_cast<size_t>(index) * 3;
    int ia = c->indices[t], ib = c->indices[t + 1], ic = c->indices[t + 2];
    // Vertices are stored in the collider's own frame, so the weights must be worked out from the
    // local point, not the world one.
    h.barycentric = barycentric(toVec(local), c->vertices[ia], c->vertices[ib], c->vertices[ic]);
    if (!c->uvs.empty())
      h.textureCoord = c->uvs[ia] * h.barycentric.x + c->uvs[ib] * h.barycentric.y + c->uvs[ic] * h.barycentric.z;
  }
  return h;
}

// Solves p = a + v(b - a) + w(c - a) in the least-squares sense, so a point slightly off the plane
// counts as its projection. With a = (0,0,0), b = (1,0,0), c = (0,0,1) and p = (0.25,0,0.5), the
// weights are 0.25, 0.25 and 0.5.
Vec3 PhysicsWorld::Impl::barycentric(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  Vec3 v0 = b - a, v1 = c - a, v2 = p - a;
  float d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1);
  float d20 = dot(v2, v0), d21 = dot(v2, v1);
  float den = d00 * d11 - d01 * d01;
  // The denominator is the square of twice the triangle's area. For a sliver or a repeated corner
  // it is near zero, and the whole weight goes to the first corner.
  if (std::fabs(den) < 1e-20f) return {1, 0, 0};
  float v = (d11 * d20 - d01 * d21) / den;
  float w = (d00 * d21 - d01 * d20) / den;
  return {1.0f - v - w, v, w};
}

// Ray casts are ours down to the collider: boxes, spheres and capsules are intersected
// exactly (Bullet's GJK ray misses about 2% of rays on a 4 km box and flips normals), meshes,
// height fields and hulls go to Bullet one collider at a time, so every hit names its
// collider directly, compound bodies included.
struct PhysicsWorld::Impl::RayQuery : btBroadphaseRayCallback {
  // The world and the filter are held by reference, so both must outlive the query.
  const Impl& impl;
  const QueryFilter& filter;
  // The direction must have unit length: every distance here is the ray parameter along it.
  btVector3 from, dir;
  float length;
  bool all;
  std::optional<RaycastHit> closest;
  std::vector<RaycastHit> hits;

  RayQuery(const Impl& i, const QueryFilter& f, btVector3 origin, btVector3 direction, float len, bool every)
      : impl(i), filter(f), from(origin), dir(direction), length(len), all(every) {}
  // In closest mode the ray shortens with each nearer hit, so later shapes have less of it to
  // test.
  float reach() const { return closest ? closest->distance : length; }

  void run() {
    // What the broadphase's own ray walk needs.
    for (int k = 0; k < 3; ++k) {
      // A zero component gets a huge inverse in place of a division by zero. The signs tell the
      // box test which side of a box the ray meets first on each axis.
      m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = length;
    // The inverse, signs and limit must be set before this call, which reads them while walking
    // the tree and calls process() for the proxies it reaches.
    impl.broadphase->rayTest(from, from + dir * length, *this);
  }

  // The same test over proxies gathered beforehand: those whose box the ray's box misses are
  // skipped, the rest get the exact test, so the nearest hit is the broadphase's own.
  void runOver(const std::vector<const btBroadphaseProxy*>& candidates) {
    btVector3 to = from + dir * length;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    for (const btBroadphaseProxy* p : candidates)
      if (TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) process(p);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!impl.objectPasses(obj, filter)) return true;
    uint32_t slot = static_cast<uint32_t>(obj->getUserIndex2());
    // The second user index is a slot in one of two tables: colliders if the object is marked as a
    // collider's own, bodies otherwise. Reading it against the wrong table would name an unrelated
    // record.
    if (obj->getUserIndex() == kColliderObject) {
      if (const ColliderRec* c = impl.colliders.atIndex(slot)) test(obj, *c, obj->getWorldTransform());
    } else if (const BodyRec* b = impl.bodies.atIndex(slot)) {
      const btCompoundShape& compound = *b->compound;
      for (int k = 0; k < compound.getNumChildShapes(); ++k) {
        // Child k of the compound must be the shape of solids[k]. The two lists have to be kept in
        // the same order and every listed collider must still exist, as the lookup is dereferenced
        // directly.
        const ColliderRec& c = *impl.colliders.get(b->solids[static_cast<size_t>(k)]);
        test(obj, c, obj->getWorldTransform() * compound.getChildTransform(k));
      }
    }
    return true;
  }

  void offer(const ColliderRec& c, float distance, btVector3 normal, int part, int index) {
    // Every hit counts for raycastAll, not only those nearer than the nearest so far.
    if (distance < 0 || distance > (all ? length : reach())) return;
    btVector3 point = from + dir * distance;
    RaycastHit h = impl.makeHit(c, part, index, point, normal, distance);
    if (all) hits.push_back(h);
    // On equal distances the first hit found stays.
    if (!closest || distance < closest->distance) closest = h;
  }

  void test(const btCollisionObject* obj, const ColliderRec& c, const btTransform& frame) {
    // Layers are checked again per collider, because the colliders of one compound body can be on
    // different layers.
    if ((filter.layerMask & (1u << c.layer)) == 0) return;
    float limit = all ? length : reach();
    bool analytic = c.kind == ShapeKind::Box || c.kind == ShapeKind::Sphere || c.kind == ShapeKind::Capsule;
    btVector3 o, d, n;
    if (analytic) {
      btTransform inv = frame.inverse();
      o = inv * from;
      // The direction is rotated but not moved, so it keeps its unit length and t in the shape's
      // frame is also the distance in the world.
      d = inv.getBasis() * dir;
    }
    float t = -1;
    switch (c.kind) {
      case ShapeKind::Box:
        // Bullet stores a box's half extents less its collision margin, so the margin is added
        // back to get the real faces.
        t = rayBox(o, d, static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin(), n);
        break;
      case ShapeKind::Sphere:
        t = raySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(*c.shape).getRadius(), n);
        break;
      case ShapeKind::Capsule: {
        const auto& cap = static_cast<const btCapsuleShape&>(*c.shape);
        // The half height reaches to the centres of the end caps, not to the tips.
        t = rayCapsule(o, d, cap.getRadius(), cap.getHalfHeight(), n);
        break;
      }
      default: {
        // Bullet, for this one shape.
        struct One : btCollisionWorld::RayResultCallback {
          RayQuery& q;
          const btCollisionObject* obj;
          const ColliderRec& c;
          One(RayQuery& query, const btCollisionObject* o, const ColliderRec& rec) : q(query), obj(o), c(rec) {
            // Makes Bullet use its GJK convex cast for convex shapes in place of the default
            // sub-simplex one.
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
          }
          btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // Convex shapes come without shape info. The -1 then tells makeHit that there is no
            // triangle to describe.
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            btVector3 normal =
                normalInWorld ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Fractions are shares of the full ray: 0.25 of a 40 m ray is a hit at 10 m.
            q.offer(c, r.m_hitFraction * q.length, normal, part, index);
            // Lowering the fraction makes Bullet drop anything farther. For raycastAll it stays as
            // it was, so that farther triangles of the same mesh are reported too.
            if (!q.all) m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
          }
        } one(*this, obj, c);
        // The search starts from the nearest hit so far: 5 m on a 20 m ray gives 0.25. The ray
        // itself keeps its full length below, or the fractions would be scaled wrongly.
        one.m_closestHitFraction = limit / length;
        btTransform rayFrom(btQuaternion::getIdentity(), from);
        btTransform rayTo(btQuaternion::getIdentity(), from + dir * length);
        btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(obj), c.shape.get(), frame, one);
        // The callback has already offered its hits, so the shared check after the switch is
        // skipped.
        return;
      }
    }
    if (t >= 0 && t <= limit) offer(c, t, frame.getBasis() * n, -1, -1);
  }
};

// Lets several rays share one broadphase query: castWheel runs each wheel's ray over the proxies
// gathered once for the whole body. Proxies absent from the list cannot be hit.
std::optional<RaycastHit> PhysicsWorld::Impl::rayClosestAmong(const std::vector<const btBroadphaseProxy*>& candidates,
                                                              const btVector3& from, const btVector3& dir, float length,
                                                              const QueryFilter& filter) const {
  RayQuery q(*this, filter, from, dir, length, false);
  q.runOver(candidates);
  return q.closest;
}

// Input is not checked here: the direction must have unit length and the length must be above
// zero, since it is used as a divisor.
std::optional<RaycastHit> PhysicsWorld::Impl::rayClosest(const btVector3& from, const btVector3& dir, float length,
                                                         const QueryFilter& filter) const {
  RayQuery q(*this, filter, from, dir, length, false);
  q.run();
  return q.closest;
}

// Exact intersections in the shape's frame, `d` of unit length. A ray starting inside the
// shape does not hit it, as with meshes seen from behind.
float PhysicsWorld::Impl::rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btVector3& n) {
  // Slab test: the ray is inside the box from its last entry into a pair of faces to its first
  // exit. From (-5,0,0) along +x at half extents of 1, x gives 4 to 6 and the result is 4 with
  // normal -x.
  float enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to a pair of faces either misses outright or is not limited by them. Dividing
    // by the tiny component would give useless bounds.
    if (std::fabs(d[k]) < 1e-12f) {
      if (o[k] < -h[k] || o[k] > h[k]) return -1;
      continue;
    }
    float t0 = (-h[k] - o[k]) / d[k], t1 = (h[k] - o[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = k;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return -1;
  }
  // A negative entry means that the ray starts inside the box or has already passed it.
  if (axis < 0 || enter < 0) return -1;
  n = btVector3(0, 0, 0);
  // The face entered last is the one hit, and its normal points against the ray.
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return enter;
}

// Solves t² + 2bt + q = 0, which has no leading factor because d has unit length. From (0,3,0)
// straight down at a unit sphere in the origin: b = -3, q = 8, disc = 1, so t = 2 and the normal
// is +y.
float PhysicsWorld::Impl::raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, btVector3& n) {
  btVector3 m = o - c;
  float b = m.dot(d), q = m.length2() - r * r;
  if (q < 0) return -1;  // inside
  float disc = b * b - q;
  // From outside, a positive b means the ray is heading away from the centre; a negative
  // discriminant means that its line passes by.
  if (b > 0 || disc < 0) return -1;
  float t = -b - std::sqrt(disc);
  n = (m + d * t) / r;
  return t;
}

float PhysicsWorld::Impl::rayCapsule(const btVector3& o, const btVector3& d, float r, float halfHeight, btVector3& n) {
  // Inside: nearest point of the axis segment within the radius.
  float ay = std::clamp(o.y(), -halfHeight, halfHeight);
  if ((o - btVector3(0, ay, 0)).length2() < r * r) return -1;
  float best = -1;
  // The side: the infinite cylinder, kept where it lies between the caps.
  float a = d.x() * d.x() + d.z() * d.z();
  // A ray along the axis cannot cross the side, and a is the divisor below, so such a ray is left
  // to the caps.
  if (a > 1e-12f) {
    float b = o.x() * d.x() + o.z() * d.z();
    float q = o.x() * o.x() + o.z() * o.z() - r * r;
    float disc = b * b - a * q;
    if (disc >= 0) {
      float t = (-b - std::sqrt(disc)) / a;
      float y = o.y() + d.y() * t;
      if (t >= 0 && y >= -halfHeight && y <= halfHeight) {
        best = t;
        // The point lies at distance r from the axis, so dividing by r gives a unit normal.
        n = btVector3(o.x() + d.x() * t, 0, o.z() + d.z() * t) / r;
      }
    }
  }
  for (float cy : {-halfHeight, halfHeight}) {
    btVector3 capN;
    float t = raySphere(o, d, btVector3(0, cy, 0), r, capN);
    if (t >= 0 && (best < 0 || t < best)) {
      float y = o.y() + d.y() * t;
      // The inner half of an end sphere lies within the cylinder and is no surface. With radius 1
      // and halfHeight 0.5, a hit on the upper sphere at y = 0.3 is dropped and one at y = 0.9
      // counts.
      if ((cy > 0 && y >= cy) || (cy < 0 && y <= cy)) {
        best = t;
        n = capN;
      }
    }
  }
  return best;
}

struct PhysicsWorld::Impl::SweepCollector : btCollisionWorld::ConvexResultCallback {
  const Impl& impl;
  const QueryFilter& filter;
  btVector3 direction;
  float length;
  std::optional<RaycastHit> hit;
  SweepCollector(const Impl& i, const QueryFilter& f, btVector3 dir, float len)
      : impl(i), filter(f), direction(dir), length(len) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return impl.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRec* c = impl.colliders.get(impl.colliderOf(r.m_hitCollisionObject, part, index));
    // Returning the fraction unchanged discards the contact without shortening the sweep, so
    // shapes behind it can still be found.
    if (!c || (filter.layerMask & (1u << c->layer)) == 0) return m_closestHitFraction;
    btVector3 normal = normalInWorld ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A surface the shape is moving away from (or along) does not stop it.
    if (normal.dot(direction) > -1e-4f) return m_closestHitFraction;
    // The distance is how far the shape travelled before touching, not how far the contact point
    // is from the origin. Despite its name, m_hitPointLocal is in world space.
    hit = impl.makeHit(r.m_hitCollisionObject, part, index, r.m_hitPointLocal, normal, r.m_hitFraction * length);
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

struct PhysicsWorld::Impl::OverlapCollector : btCollisionWorld::ContactResultCallback {
  const Impl& impl;
  const QueryFilter& filter;
  const btCollisionObject* self;
  std::vector<Penetration> found;
  OverlapCollector(const Impl& i, const QueryFilter& f, const btCollisionObject* me) : impl(i), filter(f), self(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return impl.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                           const btCollisionObjectWrapper* w1, int part1, int index1) override {
    float distance = cp.getDistance();
    // Bullet also reports points that are close but still apart; a negative distance means real
    // penetration.
    if (distance >= 0) return 0;
    // The probe can be either object of the pair, and part, index and normal must be read for the
    // matching side.
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderId id = selfFirst ? impl.colliderOf(other, part1, index1) : impl.colliderOf(other, part0, index0);
    const ColliderRec* c = impl.colliders.get(id);
    if (!c || (filter.layerMask & (1u << c->layer)) == 0) return 0;
    // Bullet's normal points from the second object towards the first. It is flipped when the
    // probe is second, so that it leads the probe out of the other collider.
    btVector3 n = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    // Depth is stored as a positive number. Each contact point adds an entry, so one collider can
    // appear several times.
    found.push_back({toVec(n), -distance, id, c->body});
    return 0;
  }
};

std::optional<RaycastHit> PhysicsWorld::Impl::sweep(const btConvexShape& shape, Vec3 origin, Vec3 direction,
                                                    float maxDistance, const QueryFilter& filter) const {
  Vec3 dir = direction.normalized();
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  SweepCollector cb(*this, filter, toBt(dir), maxDistance);
  // Both ends have the identity rotation: the shape is moved without turning, and a capsule stays
  // upright along y.
  world->convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), from),
                         btTransform(btQuaternion::getIdentity(), to), cb, 0.0f);
  return cb.hit;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(origin) || !isFinite(direction) || !isFinite(maxDistance)) {
    w.warnWorld("raycast", Impl::kNotFinite);
    return std::nullopt;
  }
  Vec3 dir = direction.normalized();
  // These count as a ray that hits nothing and give no warning. The check must come before the
  // query, which relies on a unit direction and a positive length.
  if (maxDistance <= 0 || dir.lengthSquared() == 0) return std::nullopt;
  Impl::RayQuery q(w, filter, toBt(origin), toBt(dir), maxDistance, false);
  q.run();
  return q.closest;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(origin) || !isFinite(direction) || !isFinite(maxDistance)) {
    w.warnWorld("raycastAll", Impl::kNotFinite);
    return {};
  }
  Vec3 dir = direction.normalized();
  if (maxDistance <= 0 || dir.lengthSquared() == 0) return {};
  Impl::RayQuery q(w, filter, toBt(origin), toBt(dir), maxDistance, true);
  q.run();
  // Hits arrive in the order the broadphase visits objects, not by distance. The stable sort keeps
  // equal distances in the order found.
  std::stable_sort(q.hits.begin(), q.hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  // The list is a member of a local object, so without the move it would be copied.
  return std::move(q.hits);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(origin) || !isFinite(direction) || !isFinite(maxDistance) || !isFinite(radius)) {
    w.warnWorld("sphereCast", Impl::kNotFinite);
    return std::nullopt;
  }
  if (radius <= 0 || maxDistance <= 0 || direction.normalized().lengthSquared() == 0) return std::nullopt;
  btSphereShape sphere(radius);
  return w.sweep(sphere, origin, direction, maxDistance, filter);
}

std::optional<RaycastHit> PhysicsWorld::capsuleCast(Vec3 center, float radius, float height, Vec3 direction,
                                                    float maxDistance, const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(center) || !isFinite(direction) || !isFinite(maxDistance) || !isFinite(radius) || !isFinite(height)) {
    w.warnWorld("capsuleCast", Impl::kNotFinite);
    return std::nullopt;
  }
  if (radius <= 0 || maxDistance <= 0 || direction.normalized().lengthSquared() == 0) return std::nullopt;
  // Bullet's capsule height excludes the caps: 1.8 tall with radius 0.3 leaves 1.2. A height below
  // the diameter gives 0, in effect a sphere.
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  return w.sweep(capsule, center, direction, maxDistance, filter);
}

std::vector<Penetration> PhysicsWorld::capsuleOverlaps(Vec3 center, float radius, float height,
                                                       const QueryFilter& filter) const {
  Impl& w = *impl_;
  if (!isFinite(center) || !isFinite(radius) || !isFinite(height)) {
    w.warnWorld("capsuleOverlaps", Impl::kNotFinite);
    return {};
  }
  if (radius <= 0) return {};
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  // The probe is a temporary that is not added to the world; the collector recognises it by its
  // address.
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  Impl::OverlapCollector cb(w, filter, &probe);
  w.world->contactTest(&probe, cb);
  return std::move(cb.found);
}

}  // namespace snow
