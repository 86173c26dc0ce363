/*
 * Both operations switch the component's own object on or off.
 */
#include "garage/PanelSwitch.h"

#include "platform/scene_object.h"

namespace snow {

void PanelSwitch::Show() { sceneObject().setActive(true); }

void PanelSwitch::Hide() { sceneObject().setActive(false); }

}  // namespace snow
