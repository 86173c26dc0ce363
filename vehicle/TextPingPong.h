#pragma once
#include "platform/component_type.h"

namespace snow {

class Text;

/// The glow pulse of `GlowPingPong` on a label.
class TextPingPong : public Component {
 public:
  Ref<Text> _text;
  float Speed = 1;
  Color Col{1, 1, 1, 1};
  Color _col;

  void onFirstFrame() override { _col = Col; }
  void onFrame() override;
  static void describe(ClassBuilder<TextPingPong>& b);
};

}  // namespace snow
