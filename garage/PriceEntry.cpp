#include "garage/PriceEntry.h"

#include <stdexcept>

namespace snow {

void PriceEntry::describe(ClassBuilder<PriceEntry>& b) {
  b.field("_list", &PriceEntry::_list)
      .field("priceModel", &PriceEntry::priceModel)
      .field("_qm", &PriceEntry::_qm)
      .operation("ApplyPrices", &PriceEntry::ApplyPrices);
}

void PriceEntry::ApplyPrices() {
  if (priceModel < 0 || priceModel >= static_cast<int>(_list.size()))
    throw std::out_of_range("_list has no price model " + std::to_string(priceModel));
  const std::vector<int>& model = _list[static_cast<std::size_t>(priceModel)].PriceModel;
  auto& quests = _qm->QuestList;
  // All or nothing: a short model would leave some missions with old rewards.
  if (model.size() < quests.size())
    throw std::length_error("PriceModel of model " + std::to_string(priceModel) + " holds " +
                            std::to_string(model.size()) + " rewards for " + std::to_string(quests.size()) + " missions");
  for (std::size_t i = 0; i < quests.size(); ++i) quests[i].Price = model[i];
}

}  // namespace snow
