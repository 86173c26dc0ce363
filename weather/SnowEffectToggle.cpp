#include "weather/SnowEffectToggle.h"

#include "core/prefs_store.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "vehicle/VehicleController.h"
#include "weather/TexturePainter.h"

namespace snow {

void SnowEffectToggle::describe(ClassBuilder<SnowEffectToggle>& b) {
  b.field("_Legacy", &SnowEffectToggle::_Legacy, rule::required())
      .field("_New", &SnowEffectToggle::_New, rule::required())
      .operation("ToogleSnowEffect", &SnowEffectToggle::ToogleSnowEffect);
}

void SnowEffectToggle::onFirstFrame() {
  // A device that cannot show the full set-up never gets it, whatever the player chose.
  if (keys::CantSnow.get(prefs()) == 1) ToogleSnowEffect(false);
  else ToogleSnowEffect(keys::Snow.get(prefs()) == 1);
}

void SnowEffectToggle::ToogleSnowEffect(bool on) {
  if (_New) _New->setActive(on);
  if (_Legacy) _Legacy->setActive(!on);
  auto* vehicle = scene().findFirst<VehicleController>();
  auto* painter = vehicle ? vehicle->getComponent<TexturePainter>() : nullptr;
  if (!painter) {
    // A scene without one keeps its set-up switch; only the tracks are missing.
    const std::string where = sceneObject().path() + " (SnowEffectToggle)";
    log().errorOnce(where, "NullReferenceException in " + where + ": no vehicle controller with a TexturePainter");
    return;
  }
  painter->setEnabled(on);
}

}  // namespace snow
