#include "weather/WindBed.h"

#include "platform/audio/audio_source.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "weather/WeatherEngine.h"

namespace snow {

namespace {
float blend(float from, float to, float t) { return from + (to - from) * t; }
}  // namespace

void WindBed::describe(ClassBuilder<WindBed>& b) {
  b.field("_we", &WindBed::_we)
      .field("_as", &WindBed::_as)
      .field("ClearVolume", &WindBed::ClearVolume)
      .field("SnowVolume", &WindBed::SnowVolume)
      .field("HeavyVolume", &WindBed::HeavyVolume)
      .field("ClearPitch", &WindBed::ClearPitch)
      .field("HeavyPitch", &WindBed::HeavyPitch)
      .value("strength", [](const WindBed& w) { return w.strength(); });
}

void WindBed::onFrame() {
  if (!_as) _as = sceneObject().getComponent<AudioSource>();
  AudioSource* source = _as.get();
  const WeatherEngine* we = _we.get();
  if (!source || !we) return;
  // The blend position itself moves gradually, so following it needs no smoothing of its own;
  // it overshoots by a frame's step at the ends of a switch.
  strength_ = clamp01(we->_Lerper);
  const bool heavy = we->_heavy;
  source->volume = blend(ClearVolume, heavy ? HeavyVolume : SnowVolume, strength_);
  source->pitch = blend(ClearPitch, HeavyPitch, heavy ? strength_ : 0.4f * strength_);
}

}  // namespace snow
