/*
 * Shows one tyre object and one of its children by switching the others off. Activation applies
 * the two stored indices, tyre first, because SelectRim finds the children to switch through the
 * _wheelNo that SelectWheel sets. The chosen tyre's material is also handed to SnowSplashManage
 * when the scene has one.
 */
#include "garage/WheelSelector.h"

#include "core/prefs_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "weather/SnowSplashManage.h"

namespace snow {

void WheelSelector::describe(ClassBuilder<WheelSelector>& b) {
  b.field("_Wheels", &WheelSelector::_Wheels)
      .field("_wheelNo", &WheelSelector::_wheelNo)
      .operation("RefreshWheels", &WheelSelector::RefreshWheels)
      .operation("SelectWheel", &WheelSelector::SelectWheel)
      .operation("SelectRim", &WheelSelector::SelectRim);
}

void WheelSelector::RefreshWheels() {
  SelectWheel(keys::Wheel.get(prefs()));
  SelectRim(keys::Rim.get(prefs()));
}

void WheelSelector::SelectWheel(int n) {
  _wheelNo = n;
  // An index outside the list hides every tyre, and SelectRim then does nothing.
  for (int i = 0; i < static_cast<int>(_Wheels.size()); ++i)
    if (SceneObject* w = _Wheels[static_cast<std::size_t>(i)].get()) w->setActive(i == n);
  if (n < 0 || n >= static_cast<int>(_Wheels.size()) || !_Wheels[static_cast<std::size_t>(n)]) return;
  // The tyre's own renderer, or else the first shown one inside it, draws the snow on the chosen tyres.
  MeshRenderer* r = _Wheels[static_cast<std::size_t>(n)]->getComponentInChildren<MeshRenderer>();
  if (SnowSplashManage* snow = scene().findFirst<SnowSplashManage>(); snow && r) snow->ApplyWheel(r->material());
}

void WheelSelector::SelectRim(int n) {
  if (_wheelNo < 0 || _wheelNo >= static_cast<int>(_Wheels.size()) || !_Wheels[static_cast<std::size_t>(_wheelNo)])
    return;
  Transform& tyre = _Wheels[static_cast<std::size_t>(_wheelNo)]->transform();
  // Only direct children are switched; an index past the last one hides all the rims.
  for (int i = 0; i < tyre.childCount(); ++i) tyre.child(i)->sceneObject().setActive(i == n);
}

}  // namespace snow
