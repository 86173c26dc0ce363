#include "missions/missions_components.h"

#include "missions/GameEngine.h"
#include "missions/HumanCarryLicence.h"
#include "missions/Markers.h"
#include "missions/QuestManger.h"
#include "missions/RoadNetwork.h"

namespace snow {

void registerMissionsComponents(ComponentRegistry& r) {
  r.add<QuestManger>("QuestManger");
  r.add<TaskTrigger>("TaskTrigger");
  r.add<QuestNeedle>("QuestNeedle");
  r.add<QuestTexts>("QuestTexts");
  r.add<IndicatorScript>("IndicatorScript");
  r.add<FinishGlowLerp>("FinishGlowLerp");
  r.add<GameEngine>("GameEngine");
  r.add<HumanCarryLicence>("HumanCarryLicence");
  r.add<RoadNetwork>("RoadNetwork");
}

}  // namespace snow
