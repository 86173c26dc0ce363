/*
 * Saves the target before opening the loading scene, which reads that key and then erases it.
 */
#include "core/scene_flow.h"

#include "core/prefs_store.h"
#include "platform/engine.h"
#include "platform/scene_manager.h"

namespace snow {

void openThroughLoading(Engine& engine, std::string_view target) {
  keys::Load.set(engine.prefs(), target);
  engine.scenes().load(std::string(scenes::kLoading));
}

}  // namespace snow
