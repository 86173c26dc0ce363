#pragma once
#include <string>

#include "platform/component_type.h"

namespace snow {

class JoystickUI;

/// On foot: turns a finger dragged on the right half of the screen into per-frame look deltas,
/// and publishes them and the joystick's value as the walking axes "yRot", "xRot", "xWalk", "yWalk".
class TouchInputLook : public Component {
 public:
  /// Pixels this frame.
  Vec2 deltapos;
  Vec2 currentpos, lastpos;
  /// y scales the horizontal finger movement (yaw), x the vertical one (pitch).
  Vec2 sens{1, 1};
  /// Does nothing while clear.
  bool work = false;
  /// The engine's mouse axes instead of touches; cleared on the first frame.
  bool mouse = false;
  /// Supplies the walk vector.
  Ref<JoystickUI> _joy;
  int fingerid = 0;
  bool touching = false;

  /// "yRot" and "xRot" to 0.
  void touchClear();
  /// "Walk" and "Strafe" to the vector's x and y.
  void JoyMovement(Vec2 v);
  /// JoyMovement from the joystick's event, which hands its vector over as "x y".
  void joyMovementText(std::string xy);

  static void describe(ClassBuilder<TouchInputLook>& b);
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace snow
