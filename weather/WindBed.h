#pragma once
#include "platform/component_type.h"

namespace snow {

class AudioSource;
class WeatherEngine;

/// The wind over a map: a looping bed on its own audio source whose volume and pitch follow the
/// weather's blend, a breeze when clear, a steady wind in snow, a gale in heavy snow.
class WindBed : public Component {
 public:
  Ref<WeatherEngine> _we;
  /// The looping wind; none set: the source on this object.
  Ref<AudioSource> _as;
  /// Source volumes, 0..1, in clear weather, in snow and in heavy snow.
  float ClearVolume = 0.12f, SnowVolume = 0.3f, HeavyVolume = 0.55f;
  /// Playback rates: a stronger wind blows higher.
  float ClearPitch = 0.9f, HeavyPitch = 1.2f;

  /// 0 clear, 1 all the way to the weather being moved to: what the volume follows.
  float strength() const { return strength_; }

  void onFrame() override;
  static void describe(ClassBuilder<WindBed>& b);

 private:
  float strength_ = 0;
};

}  // namespace snow
