#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// Fades the gate picture between two colours in a quarter of a second: `big` while the
/// vehicle stands (the knob may be moved), `small` while it drives.
class ShiftSizer : public Component {
 public:
  Color big, small;
  /// Fade position 0..1.
  float lerper = 0;
  /// Fade target: towards `big` when set.
  bool biger = false;
  /// The first two are recoloured.
  std::vector<Ref<Image>> _imgs;

  /// Starts the fade towards the target the caller set in `biger`.
  void wake() { setEnabled(true); }
  void onFrame() override;
  static void describe(ClassBuilder<ShiftSizer>& b);

 private:
  void paint(Color c);
};

}  // namespace snow
