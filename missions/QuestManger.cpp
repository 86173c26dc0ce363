#include "missions/QuestManger.h"

namespace snow {

std::string licenceName(Licences l) {
  auto names = enumNames(l);
  auto i = static_cast<std::size_t>(l);
  return i < names.size() ? names[i] : std::to_string(static_cast<int>(l));
}

void QuestManger::Quests::describe(ClassBuilder<Quests>& b) {
  b.field("QuestName", &Quests::QuestName)
      .field("Description", &Quests::Description)
      .field("StartingPoint", &Quests::StartingPoint)
      .field("Nodes", &Quests::Nodes)
      .field("Targets", &Quests::Targets)
      .field("MassMultipler", &Quests::MassMultipler, rule::minimum(0))
      .field("StartingChat", &Quests::StartingChat)
      .field("FinalChat", &Quests::FinalChat)
      .field("StartWithSnow", &Quests::StartWithSnow)
      .field("EndWithSnow", &Quests::EndWithSnow)
      .field("_StormType", &Quests::_StormType)
      .field("ObjectBeforeStart", &Quests::ObjectBeforeStart)
      .field("LicenceType", &Quests::LicenceType)
      .field("Ambulence", &Quests::Ambulence)
      .field("Price", &Quests::Price, rule::minimum(0));
}

void QuestManger::describe(ClassBuilder<QuestManger>& b) {
  b.field("QuestList", &QuestManger::QuestList).field("VehicleName", &QuestManger::VehicleName);
}

}  // namespace snow
