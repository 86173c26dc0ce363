// Contact filtering during the step, and the collision and trigger events gathered after it.
#include "platform/physics/world_impl.h"

#include <algorithm>

namespace snow {

namespace {

// Contacts closer than this count as touching (Bullet keeps points a little beyond contact).
constexpr float kTouchDistance = 0.01f;

}  // namespace

// Keys hold slot indices without generations, so a new collider reusing a slot would inherit the
// old pairs and lose its first events. A forgotten overlap also yields no Exit. Erasing keeps the
// order that the binary searches in gatherEvents rely on.
void PhysicsWorld::Impl::forgetPairsOf(uint32_t colliderIndex) {
  auto involves = [colliderIndex](uint64_t key) {
    return static_cast<uint32_t>(key >> 32) == colliderIndex || static_cast<uint32_t>(key) == colliderIndex;
  };
  std::erase_if(touchingBefore, involves);
  std::erase_if(overlappingBefore, involves);
}

// Contacts
void PhysicsWorld::Impl::adjustContacts(btBroadphasePair& pair) {
  if (!pair.m_algorithm) return;
  dispatcher->scratch.resize(0);
  pair.m_algorithm->getAllContactManifolds(dispatcher->scratch);
  for (int m = 0; m < dispatcher->scratch.size(); ++m) {
    btPersistentManifold* manifold = dispatcher->scratch[m];
    // Backwards, because removing a point moves the last one into its place: dropping point 1 of 4
    // brings in point 3, which is already handled.
    for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
      btManifoldPoint& pt = manifold->getContactPoint(p);
      const ColliderRec* a = colliders.get(colliderOf(manifold->getBody0(), pt.m_partId0, pt.m_index0));
      const ColliderRec* b = colliders.get(colliderOf(manifold->getBody1(), pt.m_partId1, pt.m_index1));
      if (!a || !b) continue;
      // For layers 3 and 5 this tests bit 5 of matrix[3]. Trigger points are kept whatever the
      // matrix says, as gatherEvents reads overlaps from them.
      if (!a->trigger && !b->trigger && (matrix[a->layer] & (1u << b->layer)) == 0) {
        manifold->removeContactPoint(p);
        continue;
      }
      // Set before the solver reads the point. Friction is the mean, so 0.6 and 1.0 give 0.8;
      // restitution is the larger of the two.
      pt.m_combinedFriction = 0.5f * (a->friction + b->friction);
      pt.m_combinedRestitution = std::max(a->restitution, b->restitution);
    }
  }
}

// By the time events are gathered the solver has already changed dynamic velocities, so the impact
// speed comes from the saved ones. A collider without a body counts as standing still.
Vec3 PhysicsWorld::Impl::preStepPointVelocity(BodyId id, const btVector3& point) const {
  const BodyRec* b = bodies.get(id);
  if (!b) return {};
  if (b->type != BodyType::Dynamic)
    return toVec(b->rigid->getVelocityInLocalPoint(point - b->rigid->getCenterOfMassPosition()));
  btVector3 rel = point - b->rigid->getCenterOfMassPosition();
  // Linear velocity plus spin cross arm: 2 rad/s about Y, 1 m out along X, adds 2 m/s along -Z.
  return toVec(b->preStepLinear + b->preStepAngular.cross(rel));
}

// Sorts the contact points into touching and overlapping pairs, then compares these with the
// previous call's sets to find what began or ended. New events are appended; the event lists are
// not cleared here.
void PhysicsWorld::Impl::gatherEvents() {
  touching.clear();
  overlapping.clear();
  pending.clear();
  int count = dispatcher->getNumManifolds();
  for (int m = 0; m < count; ++m) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      ColliderId c0 = colliderOf(o0, pt.m_partId0, pt.m_index0);
      ColliderId c1 = colliderOf(o1, pt.m_partId1, pt.m_index1);
      const ColliderRec* r0 = colliders.get(c0);
      const ColliderRec* r1 = colliders.get(c1);
      if (!r0 || !r1) continue;
      float distance = pt.getDistance();
      if (r0->trigger || r1->trigger) {
        // A trigger needs real penetration, while solids may be slightly apart: a gap of 0.005 is
        // a touch but not an overlap.
        if (distance >= 0) continue;
        // The trigger's slot goes in the upper half whichever is lower, since makeTrigger tells
        // the roles apart by position. pairAllowed rejects pairs of two triggers.
        overlapping.push_back(r0->trigger ? pairKey(c0.index, c1.index) : pairKey(c1.index, c0.index));
        continue;
      }
      if (distance > kTouchDistance) continue;
      // A is the collider with the lower slot, so events do not depend on Bullet's pair order.
      bool swap = c1.index < c0.index;
      ContactPoint cp;
      cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      // Bullet's normal points from its second object to its first, so a swap must flip it to keep
      // it pointing from B to A.
      cp.normal = toVec(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
      cp.separation = distance;
      ColliderId a = swap ? c1 : c0, b = swap ? c0 : c1;
      uint64_t key = pairKey(a.index, b.index);
      touching.push_back(key);
      pending.push_back({key, a, b, cp});
    }
  }
  // One pair can add a key per contact point. Duplicates would repeat trigger events, and the
  // binary searches need sorted input.
  auto sortUnique = [](std::vector<uint64_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  sortUnique(touching);
  sortUnique(overlapping);

  // Groups each pair's points side by side; being stable, it keeps them in the order they were
  // found.
  std::stable_sort(pending.begin(), pending.end(),
                   [](const PendingPoint& x, const PendingPoint& y) { return x.key < y.key; });
  // Each run [i, j) is one pair: keys 4, 4, 9 give [0, 2) and [2, 3). Only a pair absent last time
  // makes an event, so lasting contact stays silent.
  for (size_t i = 0; i < pending.size();) {
    size_t j = i;
    while (j < pending.size() && pending[j].key == pending[i].key) ++j;
    if (!std::binary_search(touchingBefore.begin(), touchingBefore.end(), pending[i].key))
      collisionEvents.push_back(makeCollision(i, j));
    i = j;
  }

  for (uint64_t key : overlapping)
    if (!std::binary_search(overlappingBefore.begin(), overlappingBefore.end(), key))
      triggerEvents.push_back(makeTrigger(key, TriggerEvent::Kind::Enter));
  // With pairs 1 and 2 before and 2 and 3 now, 3 enters and 1 exits.
  for (uint64_t key : overlappingBefore)
    if (!std::binary_search(overlapping.begin(), overlapping.end(), key))
      triggerEvents.push_back(makeTrigger(key, TriggerEvent::Kind::Exit));

  // Must follow the comparisons. The older sets land in the working vectors, which the next call
  // clears.
  std::swap(touching, touchingBefore);
  std::swap(overlapping, overlappingBefore);
}

// Needs a non-empty range of pending points with one key, because the mean divides by its length.
CollisionEvent PhysicsWorld::Impl::makeCollision(size_t first, size_t last) const {
  CollisionEvent e;
  e.colliderA = pending[first].a;
  e.colliderB = pending[first].b;
  const ColliderRec* a = colliders.get(e.colliderA);
  const ColliderRec* b = colliders.get(e.colliderB);
  e.bodyA = a->body;
  e.bodyB = b->body;
  e.userDataA = a->userData;
  e.userDataB = b->userData;
  Vec3 sum;
  for (size_t i = first; i < last; ++i) {
    // Points beyond the array's size are not stored but still count towards the mean velocity.
    if (e.pointCount < static_cast<int>(e.points.size())) e.points[e.pointCount++] = pending[i].point;
    btVector3 p = toBt(pending[i].point.point);
    sum += preStepPointVelocity(e.bodyA, p) - preStepPointVelocity(e.bodyB, p);
  }
  e.relativeVelocity = sum / static_cast<float>(last - first);
  // Length of the mean, not mean of the lengths: opposite velocities at two points cancel out.
  e.relativeSpeed = e.relativeVelocity.length();
  return e;
}

TriggerEvent PhysicsWorld::Impl::makeTrigger(uint64_t key, TriggerEvent::Kind kind) const {
  TriggerEvent e;
  e.kind = kind;
  uint32_t t = static_cast<uint32_t>(key >> 32), o = static_cast<uint32_t>(key);
  e.trigger = colliders.idAt(t);
  e.other = colliders.idAt(o);
  // If a slot is empty, the body and user data keep their defaults.
  if (const ColliderRec* c = colliders.atIndex(t)) {
    e.triggerBody = c->body;
    e.triggerUserData = c->userData;
  }
  if (const ColliderRec* c = colliders.atIndex(o)) {
    e.otherBody = c->body;
    e.otherUserData = c->userData;
  }
  return e;
}

// A reference to the live list, which gatherEvents appends to; copy events that must be kept.
const std::vector<CollisionEvent>& PhysicsWorld::collisionEvents() const { return impl_->collisionEvents; }
const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }

}  // namespace snow
