/*
 * Assembles the game on top of the platform's engine and settles which folders it reads and
 * writes. makeGameEngine() chains the game's component classes behind the platform's and adds the
 * services that callers fetch straight afterwards. The script steps are gathered separately, in a
 * registry the caller owns.
 */
#include "app/game.h"

#include <cstdlib>

#include "ads/ads_components.h"
#include "ads/ads_steps.h"
#include "app/builtin_steps.h"
#include "core/core_components.h"
#include "garage/garage_components.h"
#include "missions/Autopilot.h"
#include "missions/missions_components.h"
#include "platform/ads/ad_service.h"
#include "platform/review/review_service.h"
#include "settings/settings_components.h"
#include "vehicle/vehicle_components.h"
#include "weather/weather_components.h"

namespace snow {

void registerGameComponents(ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerVehicleComponents(registry);
  registerMissionsComponents(registry);
  registerSettingsComponents(registry);
  registerWeatherComponents(registry);
  registerGarageComponents(registry);
  registerAdsComponents(registry);
}

void registerGameScriptSteps(ScriptStepRegistry& steps) {
  registerBuiltInSteps(steps);
  // Subsystems add their own steps here, as they add their component classes above.
  registerAutopilotSteps(steps);
  registerAdsSteps(steps);
}

ScriptStepRegistry gameScriptSteps() {
  ScriptStepRegistry steps;
  registerGameScriptSteps(steps);
  return steps;
}

// A non-empty variable wins unchecked. Otherwise the search climbs from the program's folder:
// /opt/snow/bin/snowhaul tries /opt/snow/bin/content, /opt/snow/content, then /opt/content, and
// stops short of the root.
std::filesystem::path findContentDir() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("SNOWHAUL_CONTENT"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (fs::is_regular_file(dir / "content" / "app" / "pack.json")) return dir / "content";
  return SNOWHAUL_SOURCE_CONTENT_DIR;
}

std::filesystem::path playerDataDir(const std::optional<std::string>& given) {
  if (given) return *given;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "snowhaul";
  const char* home = std::getenv("HOME");
  // Without a usable HOME the folder is relative to the working directory:
  // ./.local/share/snowhaul.
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "snowhaul";
}

std::unique_ptr<Engine> makeGameEngine(EngineConfig config) {
  // The platform's scene manager and content delivery; its component classes, then the game's.
  EngineParts parts = platformParts();
  // The platform's function is captured by value because this assignment replaces it; reaching it
  // through `parts` would make the lambda call itself.
  parts.components = [platform = parts.components](ComponentRegistry& r) {
    platform(r);
    registerGameComponents(r);
  };
  auto engine = std::make_unique<Engine>(std::move(config), parts);
  engine->services().add<AdService>(*engine);
  engine->services().add<Autopilot>(*engine);
  ReviewService::of(*engine);
  return engine;
}

}  // namespace snow
