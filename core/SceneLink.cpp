/*
 * Sends the player to the scene named in `Target`.
 */
#include "core/SceneLink.h"

#include "core/scene_flow.h"

namespace snow {

void SceneLink::Open() { openThroughLoading(engine(), Target); }

}  // namespace snow
