#pragma once
#include "platform/component_type.h"

namespace snow {

/// The "Loading" scene: loads the scene named under "Load" in the background while a needle
/// gauge turns with the progress, then lets it replace this one.
class loadinng : public Component {
 public:
  Ref<Transform> Needle;
  /// Not used; kept for the scene.
  float progress = 0;

  void onFirstFrame() override;
  static void describe(ClassBuilder<loadinng>& b);

  /// The needle's angle about z, in degrees, for a load progress (0 to 0.9 while loading).
  static float needleAngle(float loadProgress);

 private:
  Routine loadTarget();
};

}  // namespace snow
