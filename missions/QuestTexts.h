#pragma once
// The fading mission title and description labels.
#include <string>

#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// A label that fades in over 1 s, holds, and fades out over 1 s from 3 s after it was woken.
class QuestTexts : public Component {
 public:
  Ref<Text> _text;
  /// White; only the alpha moves.
  Color _col{1, 1, 1, 0};
  /// Fading out.
  bool wake = false;
  void WakeMe(std::string _txt);
  void sleep() { wake = true; }
  void onFrame() override;
  static void describe(ClassBuilder<QuestTexts>& b);
};

}  // namespace snow
