#pragma once
#include "platform/component_type.h"

namespace snow {

/// Chooses between a map's two snow set-ups from the player's settings and the device, and
/// switches the vehicle's texture painter with them.
class SnowEffectToggle : public Component {
 public:
  /// The plain set-up.
  Ref<SceneObject> _Legacy;
  /// The set-up whose surfaces take painted tracks.
  Ref<SceneObject> _New;

  /// `_New` active exactly when `on`, `_Legacy` exactly when not; the painter on the first
  /// vehicle controller's object enabled to `on`.
  void ToogleSnowEffect(bool on);

  void onFirstFrame() override;
  static void describe(ClassBuilder<SnowEffectToggle>& b);
};

}  // namespace snow
