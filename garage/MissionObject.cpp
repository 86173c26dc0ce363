/*
 * Makes a mission list entry clickable on its first frame, by adding a button whose clicks call
 * the scene's GarageEngine.
 */
#include "garage/MissionObject.h"

#include "garage/GarageEngine.h"
#include "platform/scene.h"
#include "platform/ui/button.h"

namespace snow {

void MissionObject::describe(ClassBuilder<MissionObject>& b) {
  b.field("BG", &MissionObject::BG)
      .field("Icon", &MissionObject::Icon)
      .field("KindIcon", &MissionObject::KindIcon)
      .field("MissionName", &MissionObject::MissionName)
      .field("Price", &MissionObject::Price)
      .field("Licence", &MissionObject::Licence);
}

void MissionObject::onFirstFrame() {
  auto* garage = scene().findFirst<GarageEngine>();
  if (!garage) throw NullReferenceError("no GarageEngine in the scene for the mission button");
  // The index is read once and captured by value, so reordering the siblings later does not change
  // which mission this button selects.
  int index = transform().siblingIndex();
  auto& button = sceneObject().addComponent<Button>();
  Ref<GarageEngine> g(garage);
  button.onClick.listeners.push_back([g, index](const std::string&) { g->SelectMission(index); });
  // Added after the selecting listener, so the selection comes first in the list.
  button.onClick.listeners.push_back([g](const std::string&) { g->WaitClose(); });
}

}  // namespace snow
