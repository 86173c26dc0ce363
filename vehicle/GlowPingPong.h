#pragma once
#include "platform/component_type.h"

namespace snow {

class Image;

/// A glow that breathes between 25 % and 55 % opacity; closes to invisible.
class GlowPingPong : public Component {
 public:
  Ref<Image> Img;
  /// Sweeps of 0.3 opacity per second of game time.
  float Speed = 1;
  Color Col{1, 1, 1, 1};
  Color _col;

  void Close();
  void Open() { setEnabled(true); }
  void onFirstFrame() override { _col = Col; }
  void onFrame() override;
  static void describe(ClassBuilder<GlowPingPong>& b);
};

/// Opacity of the shared glow pulse at game time `t`: 0.25..0.55.
float glowAlpha(double t, float speed);

}  // namespace snow
