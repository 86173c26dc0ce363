#pragma once

namespace snow {

class ScriptStepRegistry;

/// "ads OUTCOME...": how the ad service's next loads and showings end.
void registerAdsSteps(ScriptStepRegistry& steps);

}  // namespace snow
