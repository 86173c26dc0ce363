/*
 * Lets components work with others known only by class name, and words messages about them. A
 * caller finds a component with findFirstByName, then runs one of its declared operations through
 * callOperation, which looks it up in the target's type. No state is kept between calls.
 */
#include "missions/missions_util.h"

#include "platform/component_type.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace snow {

Component* findFirstByName(const Scene& scene, std::string_view typeName) {
  // Only on rare moments (a mission start, a button): a walk over the objects is cheap enough.
  for (const auto& o : scene.objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    if (Component* c = o->findComponent(typeName); c && !c->isDestroyed()) return c;
  }
  return nullptr;
}

bool callOperation(Component& target, std::string_view op, const std::vector<std::string>& args) {
  const OperationInfo* info = target.type().operation(op);
  if (!info) {
    // The key holds the class and the operation but not the object, so all objects of one class
    // share it.
    target.log().errorOnce(
        target.type().name + "." + std::string(op),
        target.sceneObject().path() + ": " + target.type().name + " has no operation " + std::string(op));
    return false;
  }
  info->call(target, args);
  return true;
}

std::string fieldOf(const Component& owner, const char* field) {
  return std::string(field) + " of " + owner.type().name + " on " + owner.sceneObject().path();
}

}  // namespace snow
