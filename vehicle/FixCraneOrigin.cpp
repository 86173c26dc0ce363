/*
 * Hangs the hook bone on this object's first child once, then moves this object to CranePos at
 * every physics step, so the bone is carried along.
 */
#include "vehicle/FixCraneOrigin.h"

#include "platform/scene.h"
#include "platform/scene_object.h"

namespace snow {

void FixCraneOrigin::describe(ClassBuilder<FixCraneOrigin>& b) { b.field("CranePos", &FixCraneOrigin::CranePos); }

void FixCraneOrigin::onFirstFrame() {
  // A CranePos set beforehand wins; the search by name only fills an empty one.
  if (!CranePos)
    if (SceneObject* pos = scene().find("CranePos")) CranePos = &pos->transform();
  SceneObject* bone = scene().find("Bone_hook_follow");
  if (!bone) throw NullReferenceError("no scene object \"Bone_hook_follow\" for the crane's hook bone");
  if (transform().childCount() == 0) throw NullReferenceError("the crane origin has no child to hang the hook bone on");
  bone->transform().setParent(transform().child(0), false);
  bone->transform().setLocalPosition({});
}

void FixCraneOrigin::onPhysicsStep() { transform().setPosition(need(CranePos, "CranePos").position()); }

}  // namespace snow
