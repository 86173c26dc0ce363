#pragma once
#include <string>

#include "platform/component_type.h"

namespace snow {

/// A control's way to another scene by name, through the loading scene (the placeholder
/// garage's test-drive button, say).
class SceneLink : public Component {
 public:
  std::string Target;
  void Open();
  static void describe(ClassBuilder<SceneLink>& b) {
    b.field("Target", &SceneLink::Target).operation("Open", &SceneLink::Open);
  }
};

}  // namespace snow
