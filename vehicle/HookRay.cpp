/*
 * Casts a ray forward each frame and turns the tag of what it meets into the attach state. A tree
 * or hook sets the key, the point and the flag, and enables the winch controller; anything else
 * clears the key and flag. The controller is looked up once, on the first frame.
 */
#include "vehicle/HookRay.h"

#include "platform/physics/physics_scene.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "vehicle/CranePhysc.h"

namespace snow {

void HookRay::describe(ClassBuilder<HookRay>& b) {
  b.value("hit", [](const HookRay& r) { return r.hit && r.hit->object ? r.hit->object->name : std::string(); })
      .field("CanAttach", &HookRay::CanAttach)
      .field("_arrachPoint", &HookRay::_arrachPoint)
      .field("_key", &HookRay::_key)
      .field("layer", &HookRay::layer)
      .field("_cp", &HookRay::_cp);
}

void HookRay::onFirstFrame() {
  if (SceneObject* ge = scene().find("GameEngine")) _cp = ge->getComponent<CranePhysc>();
}

void HookRay::onDeactivate() {
  // No frame update runs while inactive, so the last look has to be cleared here.
  hit.reset();
  CanAttach = false;
  _key.clear();
}

void HookRay::onFrame() {
  hit = scene().physics().raycast(transform().position(), transform().forward(), kReach,
                                  static_cast<std::uint32_t>(layer));
  // A miss yields an empty tag and so takes the clearing branch below.
  const std::string tag = hit && hit->object ? hit->object->tag : std::string();
  if (tag == "Tree" || tag == "Wrench") {
    CranePhysc& cp = need(_cp, "_cp");
    if (!cp.enabled()) cp.setEnabled(true);
    _key = tag;
    CanAttach = true;
    _arrachPoint = hit->point;
  } else {
    CanAttach = false;
    _key.clear();
  }
}

}  // namespace snow
