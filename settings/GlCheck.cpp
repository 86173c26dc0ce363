#include "settings/GlCheck.h"

#include "core/prefs_store.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace snow {

// "OpenGL ES 3.0" does not match: the letters ES stand between.
bool GlCheck::cannotSnow(std::string_view version) { return version.find("OpenGL 3.0") != std::string_view::npos; }

void GlCheck::onFirstFrame() {
  const std::string& version = engine().device().gpuVersion;
  log().info(version);
  if (cannotSnow(version)) keys::CantSnow.set(prefs(), 1);
}

}  // namespace snow
