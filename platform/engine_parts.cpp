// The platform's own composition of an engine, apart from the engine so that the engine
// builds on none of the components it runs.
#include "platform/engine.h"

#include "platform/asset_pack_delivery.h"
#include "platform/platform_components.h"
#include "platform/scene_manager.h"
#include "platform/services.h"

namespace snow {

EngineParts platformParts() {
  EngineParts parts;
  parts.scenes = [](Engine& engine) { return std::make_unique<SceneManager>(engine); };
  parts.delivery = [](Engine& engine) -> AssetPackDelivery& {
    // Headless runs (a fixed seed asked for) take finished content in a fixed frame.
    return engine.services().add<AssetPackDelivery>(engine, engine.config().contentDir, engine.config().deterministic);
  };
  parts.components = registerPlatformComponents;
  return parts;
}

}  // namespace snow
