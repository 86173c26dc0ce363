#pragma once
#include "platform/component_type.h"

namespace snow {

/// Slow motion on and off.
class SlowmoToggler : public Component {
 public:
  /// The time scale becomes `kSlow` when `on`, else 1.
  void Slowmo(bool on);
  static void describe(ClassBuilder<SlowmoToggler>& b) { b.operation("Slowmo", &SlowmoToggler::Slowmo); }
  static constexpr float kSlow = 0.25f;
};

}  // namespace snow
