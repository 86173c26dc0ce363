#pragma once
// Script steps that put things where a scene's set-up would take a player long to bring them:
// a vehicle into a snow hole, the player's view before a tree.
#include "platform/script_steps.h"

namespace snow {

/// Adds place and aim to `steps`.
void addPlacingSteps(ScriptStepRegistry& steps);

}  // namespace snow
