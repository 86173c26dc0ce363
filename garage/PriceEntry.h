#pragma once
#include <vector>

#include "missions/QuestManger.h"
#include "platform/component_type.h"

namespace snow {

/// One price model: a reward per mission index.
struct priceLister {
  std::vector<int> PriceModel;
  static void describe(ClassBuilder<priceLister>& b) { b.field("PriceModel", &priceLister::PriceModel); }
};

/// Fills a mission runner's rewards from a chosen price model; for content tools and controls.
class PriceEntry : public Component {
 public:
  std::vector<priceLister> _list;
  /// Which entry of `_list` to apply.
  int priceModel = 0;
  Ref<QuestManger> _qm;

  /// Mission i's `Price` becomes entry i of the chosen model.
  void ApplyPrices();
  static void describe(ClassBuilder<PriceEntry>& b);
};

}  // namespace snow
