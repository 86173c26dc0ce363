/*
 * Adds the settings components to the registry it is handed, each under an explicit string, so
 * renaming a class does not by itself change its registered name.
 */
#include "settings/settings_components.h"

#include "settings/GlCheck.h"
#include "settings/Settings.h"
#include "settings/alisingtoggle.h"
#include "settings/shadowChecker.h"
#include "settings/typecpusstats.h"

namespace snow {

void registerSettingsComponents(ComponentRegistry& r) {
  r.add<Settings>("Settings");
  r.add<GlCheck>("GlCheck");
  r.add<shadowChecker>("shadowChecker");
  r.add<alisingtoggle>("alisingtoggle");
  r.add<typecpusstats>("typecpusstats");
}

}  // namespace snow
