#include "missions/TaskTrigger.h"

#include "missions/QuestManger.h"
#include "platform/physics/physics_events.h"
#include "platform/scene.h"

namespace snow {

void TaskTrigger::describe(ClassBuilder<TaskTrigger>& b) { b.field("_qm", &TaskTrigger::_qm); }

void TaskTrigger::onFirstFrame() { _qm = scene().findFirst<QuestManger>(); }

void TaskTrigger::onTriggerEntry(const TriggerEntry& e) {
  SceneObject* other = e.otherObject.get();
  if (!other) return;
  // The tag sits on the vehicle's driven body, which the spawner's vehicle root holds: the
  // entering collider belongs to the player when it or any object above it carries the tag.
  for (Transform* t = &other->transform(); t; t = t->parent())
    if (t->sceneObject().tag == "Player") {
      if (QuestManger* qm = _qm.get()) qm->Arrived();
      return;
    }
}

}  // namespace snow
