#pragma once
#include "platform/component_type.h"

namespace snow {

class Image;

/// A fill that sweeps full and back, one second each way.
class FillPingPong : public Component {
 public:
  Ref<Image> _fill;
  float filler = 0;

  void onFrame() override;
  static void describe(ClassBuilder<FillPingPong>& b) {
    b.field("_fill", &FillPingPong::_fill, rule::required()).field("filler", &FillPingPong::filler);
  }
};

}  // namespace snow
