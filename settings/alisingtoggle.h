#pragma once
#include "platform/component_type.h"

namespace snow {

class Settings;

/// Applies the saved anti-aliasing choice to the main camera of a freshly loaded scene, and the
/// saved post-processing choices through the settings component.
class alisingtoggle : public Component {
 public:
  /// The scene's settings component.
  Ref<Settings> _set;
  void onFirstFrame() override;
  static void describe(ClassBuilder<alisingtoggle>& b);
};

}  // namespace snow
