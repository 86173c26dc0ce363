#include "settings/shadowChecker.h"

#include "core/prefs_store.h"
#include "platform/render/light.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace snow {

void setSceneShadows(Scene& scene, bool on) {
  for (Light* light : scene.findAll<Light>()) {
    if (!on) light->shadows = Light::Shadows::None;
    else if (light->sceneObject().name != "IgnoreShadow") light->shadows = Light::Shadows::Hard;
  }
}

void shadowChecker::onFirstFrame() {
  // Any value but 0 and 1 leaves the lights as the scene set them.
  const int saved = keys::Shadow.get(prefs());
  if (saved == 0 || saved == 1) setSceneShadows(scene(), saved == 1);
}

}  // namespace snow
