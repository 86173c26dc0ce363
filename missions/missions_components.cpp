#include "missions/missions_components.h"

#include "missions/QuestManger.h"

namespace snow {

void registerMissionsComponents(ComponentRegistry& r) { r.add<QuestManger>("QuestManger"); }

}  // namespace snow
