#pragma once
#include "platform/component_type.h"

namespace snow {

/// Bobs an object up and down above where it started.
class MenuPiston : public Component {
 public:
  /// Travel height, m (pixels on a canvas).
  float totalPush = 10;
  /// Game-time factor of the bob.
  float speed = 10;
  Vec3 _pos;
  /// Current lift.
  float _push = 0;
  /// Starting height.
  float _sp = 0;

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<MenuPiston>& b);
};

}  // namespace snow
