#pragma once
#include "platform/component_type.h"
#include "platform/transform.h"

namespace snow {

/// Stretches a panel between two sizes; its text shows only while it is fully open.
class MenuStrecher : public Component {
 public:
  Ref<RectTransform> Rect;
  /// Size deltas, pixels.
  Vec2 OpenSize, CloseSize;
  bool closing = false;
  /// 0 at `OpenSize`, 1 at `CloseSize`.
  float lerper = 0;
  /// Fraction of the way per second.
  float speed = 2;
  /// The panel's text, hidden while the panel is not fully open.
  Ref<SceneObject> myText;

  /// true stretches to the closed size (hiding the text at once), false to the open size.
  void Move(bool stat);
  void onFrame() override;
  static void describe(ClassBuilder<MenuStrecher>& b);
};

}  // namespace snow
