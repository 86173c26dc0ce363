/*
 * Applies the saved tyre colour and rim choice whenever the vehicle is activated, so a changed
 * choice shows at the next activation.
 */
#include "vehicle/WheelStyle.h"

#include "core/prefs_store.h"
#include "platform/scene_object.h"
#include "vehicle/WheelAlign.h"

namespace snow {

void WheelStyle::describe(ClassBuilder<WheelStyle>& b) {
  b.field("Tyres", &WheelStyle::Tyres).field("TyreColors", &WheelStyle::TyreColors);
}

void WheelStyle::onActivate() {
  const int tyre = keys::Wheel.get(prefs()), rim = keys::Rim.get(prefs());
  if (Tyres && tyre >= 0 && tyre < static_cast<int>(TyreColors.size()))
    Tyres->setColor(TyreColors[static_cast<std::size_t>(tyre)]);
  for (Transform* model : transform().children()) {
    if (!model->sceneObject().getComponent<WheelAlign>()) continue;
    // Falls back to the first rim, so a model with children shows exactly one.
    const int chosen = rim >= 0 && rim < model->childCount() ? rim : 0;
    for (int i = 0; i < model->childCount(); ++i) model->child(i)->sceneObject().setActive(i == chosen);
  }
}

}  // namespace snow
