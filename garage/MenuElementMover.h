#pragma once
#include "platform/component_type.h"
#include "platform/transform.h"

namespace snow {

/// Slides a panel between two anchored positions; on only while it moves.
class MenuElementMover : public Component {
 public:
  Ref<RectTransform> Rect;
  /// Anchored positions, pixels.
  Vec2 OpenPos, ClosePos;
  /// The target is `ClosePos`.
  bool closing = false;
  /// 0 at `OpenPos`, 1 at `ClosePos`.
  float lerper = 0;
  /// Fraction of the way per second.
  float speed = 2;

  /// true sends the panel to its closed end, false to its open end.
  void Move(bool stat);
  void onFrame() override;
  static void describe(ClassBuilder<MenuElementMover>& b);
};

}  // namespace snow
