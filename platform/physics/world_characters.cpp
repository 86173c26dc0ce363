// Walking characters: a kinematic capsule moved by collide-and-slide.
#include "platform/physics/world_impl.h"

#include "platform/physics/character_motor.h"

namespace snow {

// Builds a character from a kinematic body, a capsule collider on it and a record tying both ids
// together. Bad input gives a warning and an empty id before anything is created, so no half-built
// character remains.
CharacterId PhysicsWorld::createCharacter(const CharacterDesc& d) {
  Impl& w = *impl_;
  if (!isFinite(d.position) || !isFinite(d.height) || !isFinite(d.radius) || !isFinite(d.stepOffset) ||
      !isFinite(d.slopeLimit) || !isFinite(d.skinWidth)) {
    w.warnWorld("createCharacter", Impl::kNotFinite);
    return {};
  }
  // A height of exactly two radii passes: radius 0.5 needs a height of at least 1. The slope limit
  // is only checked for being finite.
  if (d.radius <= 0 || d.height < 2 * d.radius || d.stepOffset < 0 || d.skinWidth < 0 || d.layer < 0 ||
      d.layer >= kLayerCount) {
    w.warnWorld("createCharacter", "needs radius above 0, height of at least two radii, a layer 0..31");
    return {};
  }
  BodyDesc bd;
  bd.position = d.position;
  bd.type = BodyType::Kinematic;
  bd.userData = d.userData;
  BodyId body = createBody(bd);
  ColliderDesc cd;
  cd.shape = CapsuleShape{d.radius, d.height};
  cd.layer = d.layer;
  cd.userData = d.userData;
  ColliderId collider = createCollider(cd, body);
  w.bodies.get(body)->character = true;
  CharacterRec rec;
  rec.desc = d;
  rec.body = body;
  rec.collider = collider;
  // Moves start from this position, not from the body's pose.
  rec.position = d.position;
  return w.characters.add(std::move(rec));
}

void PhysicsWorld::destroyCharacter(CharacterId id) {
  Impl& w = *impl_;
  CharacterRec* c = w.characters.get(id);
  if (!c) return w.warnCharacter(id, "destroyCharacter", "no such character");
  // Copied out first, because c must not be read once its record is removed.
  BodyId body = c->body;
  w.bodies.get(body)->character = false;
  w.characters.remove(id);
  destroyBody(body);
}
bool PhysicsWorld::isValid(CharacterId id) const { return impl_->characters.contains(id); }

CharacterCollisions PhysicsWorld::moveCharacter(CharacterId id, Vec3 delta) {
  Impl& w = *impl_;
  CharacterRec* c = w.characters.get(id);
  if (!c) {
    w.warnCharacter(id, "moveCharacter", "no such character");
    return {};
  }
  if (!isFinite(delta)) {
    w.warnCharacter(id, "moveCharacter", Impl::kNotFinite);
    return {};
  }
  CharacterShape shape{c->desc.height, c->desc.radius, c->desc.stepOffset, c->desc.slopeLimit, c->desc.skinWidth};
  QueryFilter filter;
  // The character's own layer row decides what blocks it, and triggers let it through. Without
  // ignoreBody the sweep would hit the character's own capsule.
  filter.layerMask = w.matrix[c->desc.layer];
  filter.hitTriggers = false;
  filter.ignoreBody = c->body;
  CharacterMove move = moveCapsule(*this, shape, c->position, delta, filter);
  c = w.characters.get(id);
  // Stored at once, so a second move before the next step carries on from where this one ended.
  c->position = move.position;
  c->grounded = move.grounded;
  // The identity rotation keeps the capsule upright.
  moveKinematic(c->body, move.position, Quat{});
  return move.collisions;
}
// Reports what the last move found, without a new query. An unknown id reads as not grounded.
bool PhysicsWorld::isGrounded(CharacterId id) const {
  const CharacterRec* c = impl_->characters.get(id);
  return c && c->grounded;
}
// An unknown id gives a default vector without a warning; isValid tells the cases apart.
Vec3 PhysicsWorld::characterPosition(CharacterId id) const {
  const CharacterRec* c = impl_->characters.get(id);
  return c ? c->position : Vec3{};
}
void PhysicsWorld::setCharacterPosition(CharacterId id, Vec3 p) {
  Impl& w = *impl_;
  CharacterRec* c = w.characters.get(id);
  if (!c) return w.warnCharacter(id, "setCharacterPosition", "no such character");
  if (!isFinite(p)) return w.warnCharacter(id, "setCharacterPosition", Impl::kNotFinite);
  c->position = p;
  // The old footing says nothing about the new place, so this stays false until the next
  // moveCharacter.
  c->grounded = false;
  setPose(c->body, p, Quat{});
}
BodyId PhysicsWorld::characterBody(CharacterId id) const {
  const CharacterRec* c = impl_->characters.get(id);
  return c ? c->body : BodyId{};
}

}  // namespace snow
