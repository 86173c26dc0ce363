#pragma once
#include "platform/component_type.h"

namespace snow {

/// Shows or hides its own object: what the garage's dialogs and notices close with.
class PanelSwitch : public Component {
 public:
  void Show();
  void Hide();
  static void describe(ClassBuilder<PanelSwitch>& b) {
    b.operation("Show", &PanelSwitch::Show).operation("Hide", &PanelSwitch::Hide);
  }
};

}  // namespace snow
