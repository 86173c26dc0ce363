#pragma once
#include <string_view>

#include "platform/component_type.h"

namespace snow {

/// Marks, for good, a device whose graphics interface cannot show the full snow effect.
class GlCheck : public Component {
 public:
  void onFirstFrame() override;
  /// Whether a graphics version string names the interface the full snow cannot run on.
  static bool cannotSnow(std::string_view version);
  static void describe(ClassBuilder<GlCheck>&) {}
};

}  // namespace snow
