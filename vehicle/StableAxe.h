#pragma once
#include "platform/component_type.h"

namespace snow {

/// An axle that sits on one point and aims at another.
class StableAxe : public Component {
 public:
  Ref<Transform> Fix;
  Ref<Transform> Look;
  void onFrame() override;
  static void describe(ClassBuilder<StableAxe>& b) {
    b.field("Fix", &StableAxe::Fix, rule::required()).field("Look", &StableAxe::Look, rule::required());
  }
};

}  // namespace snow
