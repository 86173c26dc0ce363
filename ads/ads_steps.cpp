/*
 * Adds the script step that decides how ads end. Its prepare tries each outcome word on a scratch
 * value, and the action it returns applies the same words to the registered service when the
 * script reaches the step.
 */
#include "ads/ads_steps.h"

#include "platform/ads/ad_service.h"
#include "platform/engine.h"
#include "platform/script_steps.h"

namespace snow {

void registerAdsSteps(ScriptStepRegistry& steps) {
  steps.add({"ads",
             "ads OUTCOME... (loads | fails-to-load, rewards | closes-early | shows-nothing)",
             1,
             ScriptStepDef::kAnyCount,
             {},
             [](const std::vector<std::string>& a, std::string& error) -> ScriptAction {
               // Checked now against a scratch value, so a bad word stops the script before it plays.
               AdOutcomes check;
               for (const std::string& word : a)
                 if (auto bad = applyAdOutcome(check, word)) {
                   error = *bad;
                   return {};
                 }
               // The words are captured by copy, since the action runs after the prepare has
               // returned.
               return [a](ScriptRun& run) {
                 auto* ads = run.engine().services().find<AdService>();
                 if (!ads) return run.fail("no ad service is registered");
                 // Starts from the outcomes now set, so the words build on earlier steps instead
                 // of on defaults.
                 AdOutcomes o = ads->outcomes();
                 for (const std::string& word : a) (void)applyAdOutcome(o, word);
                 ads->setOutcomes(o);
                 return true;
               };
             }});
}

}  // namespace snow
