#pragma once
#include "platform/component_type.h"
#include "platform/transform.h"

namespace snow {

/// Pops a window open or shut, moving it between two marks and scaling it from 0 to 1.
class WindowToggler : public Component {
 public:
  Ref<Transform> MyTransform;
  /// Marks of the open and shut world positions.
  Ref<Transform> OpenPos, ClosePos;
  /// The target is open.
  bool Opening = false;
  /// 0 shut, 1 open.
  float Lerper = 0;
  /// Fraction of the way per second.
  float Speed = 4;

  /// Reverses the window's direction and runs.
  void Toggle();
  /// Open, or on its way to open.
  bool isOpen() const { return Opening; }
  void onFrame() override;
  static void describe(ClassBuilder<WindowToggler>& b);

 private:
  void apply();
};

}  // namespace snow
