#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

/// On the garage's vehicle model: shows the tyre style and rim style the player chose.
class WheelSelector : public Component {
 public:
  /// One object per tyre style; the children of each are its rim styles.
  std::vector<Ref<SceneObject>> _Wheels;
  /// Tyre style shown.
  int _wheelNo = 0;

  void onActivate() override { RefreshWheels(); }
  /// Shows the stored styles ("_Whl", "_Rim").
  void RefreshWheels();
  void SelectWheel(int n);
  void SelectRim(int n);
  static void describe(ClassBuilder<WheelSelector>& b);
};

}  // namespace snow
