#include "settings/alisingtoggle.h"

#include "core/prefs_store.h"
#include "platform/render/camera.h"
#include "settings/Settings.h"

namespace snow {

void alisingtoggle::describe(ClassBuilder<alisingtoggle>& b) {
  b.field("_set", &alisingtoggle::_set, rule::required());
}

void alisingtoggle::onFirstFrame() {
  // Any value but 0 and 1 leaves the camera as the scene set it; the effects are applied still.
  const int saved = keys::Aa.get(prefs());
  if (Camera* camera = Camera::main(scene()); camera && (saved == 0 || saved == 1)) camera->antiAliasing = saved == 1;
  need(_set, "_set").SetVolume();
}

}  // namespace snow
