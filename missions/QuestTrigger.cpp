#include "missions/QuestTrigger.h"

#include "missions/TrainingQuester.h"
#include "platform/physics/physics_events.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

void QuestTrigger::describe(ClassBuilder<QuestTrigger>& b) {
  b.field("_tq", &QuestTrigger::_tq).field("Tuto", &QuestTrigger::Tuto).field("_once", &QuestTrigger::_once);
}

void QuestTrigger::onTriggerEntry(const TriggerEntry& e) {
  SceneObject* other = e.otherObject.get();
  if (!other || _once) return;
  // The tag sits on the vehicle's driven body, under the spawned vehicle's root: the collider
  // is the player's when it or an object above it carries the tag.
  bool player = false;
  for (Transform* t = &other->transform(); t && !player; t = t->parent()) player = t->sceneObject().tag == "Player";
  if (!player) return;
  if (Tuto)
    if (TrainingQuester* tq = _tq.get()) tq->Quester(1);
  _once = true;
}

void QuestTrigger::SetPos(Vec3 newPos) {
  transform().setPosition(newPos);
  startRoutine(rearm());
}

Routine QuestTrigger::rearm() {
  // Entries still reported this frame belong to the old place.
  co_await endOfFrame();
  _once = false;
}

}  // namespace snow
