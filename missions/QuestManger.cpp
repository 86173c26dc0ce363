#include "missions/QuestManger.h"

namespace snow {

std::string licenceName(Licences l) {
  auto names = enumNames(l);
  auto i = static_cast<std::size_t>(l);
  return i < names.size() ? names[i] : std::to_string(static_cast<int>(l));
}

void QuestManger::describe(ClassBuilder<QuestManger>& b) { b.field("VehicleName", &QuestManger::VehicleName); }

}  // namespace snow
