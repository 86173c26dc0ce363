#pragma once
#include "platform/component_type.h"

namespace snow {

class Text;

/// Shows the processor's speed and count.
class typecpusstats : public Component {
 public:
  /// MHz, as the system reports it.
  Ref<Text> _freq;
  Ref<Text> _count;
  void onFirstFrame() override;
  static void describe(ClassBuilder<typecpusstats>& b);
};

}  // namespace snow
