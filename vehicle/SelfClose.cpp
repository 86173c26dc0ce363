/*
 * Deactivates the whole scene object, not just this component.
 */
#include "vehicle/SelfClose.h"

#include "platform/scene_object.h"

namespace snow {

void SelfClose::CloseMe() { sceneObject().setActive(false); }

}  // namespace snow
