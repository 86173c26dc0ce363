/*
 * Copies one reward table into the mission list. The check attached in describe reports a bad
 * index and the short tables of every model, while ApplyPrices tests just the chosen model and
 * throws before it writes anything.
 */
#include "garage/PriceEntry.h"

#include <stdexcept>

namespace snow {

void PriceEntry::describe(ClassBuilder<PriceEntry>& b) {
  b.field("_list", &PriceEntry::_list)
      .field("priceModel", &PriceEntry::priceModel)
      .field("_qm", &PriceEntry::_qm)
      .operation("ApplyPrices", &PriceEntry::ApplyPrices)
      .check([](const PriceEntry& p, std::vector<FieldProblem>& problems) {
        if (p.priceModel < 0 || p.priceModel >= static_cast<int>(p._list.size()))
          problems.push_back({"priceModel", "price model " + std::to_string(p.priceModel) +
                                                " is past _list, which holds " + std::to_string(p._list.size())});
        // With no mission runner assigned the count is 0, so no table is reported as too short.
        std::size_t missions = p._qm ? p._qm->QuestList.size() : 0;
        for (std::size_t i = 0; i < p._list.size(); ++i)
          if (p._list[i].PriceModel.size() < missions)
            problems.push_back({"_list." + std::to_string(i) + ".PriceModel",
                                "holds " + std::to_string(p._list[i].PriceModel.size()) + " rewards for " +
                                    std::to_string(missions) + " missions"});
      });
}

void PriceEntry::ApplyPrices() {
  // The range is tested on the signed value before the cast, which would turn -1 into a huge
  // index.
  if (priceModel < 0 || priceModel >= static_cast<int>(_list.size()))
    throw std::out_of_range("_list has no price model " + std::to_string(priceModel));
  const std::vector<int>& model = _list[static_cast<std::size_t>(priceModel)].PriceModel;
  auto& quests = _qm->QuestList;
  // All or nothing: a short model would leave some missions with old rewards.
  if (model.size() < quests.size())
    throw std::length_error("PriceModel of model " + std::to_string(priceModel) + " holds " +
                            std::to_string(model.size()) + " rewards for " + std::to_string(quests.size()) +
                            " missions");
  // Entries beyond the last mission are ignored: 12 rewards for 10 missions use the first 10.
  for (std::size_t i = 0; i < quests.size(); ++i) quests[i].Price = model[i];
}

}  // namespace snow
