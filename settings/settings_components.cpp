/*
 * Adds the Settings component type to a registry under the name "Settings".
 */
#include "settings/settings_components.h"

#include "settings/Settings.h"

namespace snow {

void registerSettingsComponents(ComponentRegistry& r) { r.add<Settings>("Settings"); }

}  // namespace snow
