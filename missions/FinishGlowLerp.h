#pragma once
// The results screen's glow sweep.
#include <vector>

#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// A glow sweep between two points over 3 s of real time, once.
class FinishGlowLerp : public Component {
 public:
  Ref<Image> _glow;
  float _lerper = 0;
  Color myCol;
  /// Start and end of the sweep.
  std::vector<Ref<Transform>> _ts;
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<FinishGlowLerp>& b);
};

}  // namespace snow
