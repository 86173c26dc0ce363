#pragma once
#include "platform/component_type.h"

namespace snow {

class Scene;

/// Applies the saved shadow choice to every light of a freshly loaded scene.
class shadowChecker : public Component {
 public:
  void onFirstFrame() override;
  static void describe(ClassBuilder<shadowChecker>&) {}
};

/// Every light of `scene` without shadows, or with hard ones except the lights on objects named
/// "IgnoreShadow", which keep what the scene gave them.
void setSceneShadows(Scene& scene, bool on);

}  // namespace snow
