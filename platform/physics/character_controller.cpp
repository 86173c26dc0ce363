/*
 * Keeps a walking capsule registered with the physics scene while the component is active. A move
 * first carries any outside change of the transform into the world, then slides the capsule and
 * writes the result back, with seenPosition_ holding the last position both sides agreed on.
 */
#include "platform/physics/character_controller.h"

#include "platform/physical_limits.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene.h"

namespace snow {

void CharacterController::describe(ClassBuilder<CharacterController>& b) {
  b.field("height", &CharacterController::height, rule::range(0, limits::kMaxLength))
      .field("radius", &CharacterController::radius, rule::range(0, limits::kMaxLength))
      .field("stepOffset", &CharacterController::stepOffset)
      .field("slopeLimit", &CharacterController::slopeLimit)
      .field("center", &CharacterController::center)
      .value("isGrounded", [](const CharacterController& c) { return c.isGrounded(); });
}

void CharacterController::onCreate() {}
void CharacterController::onActivate() { scene().physics().addCharacter(*this); }
void CharacterController::onDeactivate() {
  if (id_) scene().physics().removeCharacter(*this);
}
void CharacterController::onDestroyed() { onDeactivate(); }

Vec3 CharacterController::capsuleOffset() const { return transform().transformPoint(center) - transform().position(); }

void CharacterController::followTransform() {
  Vec3 p = transform().position();
  if (p == seenPosition_) return;
  scene().physics().world().setCharacterPosition(id_, p + capsuleOffset());
  seenPosition_ = p;
}

CharacterCollisions CharacterController::move(Vec3 delta) {
  Transform& t = transform();
  // With no capsule in the world nothing can be hit, so the transform takes the whole delta.
  if (!id_) {
    t.setPosition(t.position() + delta);
    return {};
  }
  followTransform();
  PhysicsWorld& world = scene().physics().world();
  CharacterCollisions hit = world.moveCharacter(id_, delta);
  t.setPosition(world.characterPosition(id_) - capsuleOffset());
  // Recorded after the write, so the next followTransform() does not take this move for one made
  // by other code.
  seenPosition_ = t.position();
  return hit;
}

bool CharacterController::isGrounded() const { return id_ && scene().physics().world().isGrounded(id_); }

}  // namespace snow
