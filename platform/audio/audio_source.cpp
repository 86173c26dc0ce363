#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/engine.h"

namespace snow {

void AudioSource::describe(ClassBuilder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .operation("Play", &AudioSource::play)
      .operation("Stop", &AudioSource::stop)
      .value("isPlaying", [](const AudioSource& a) { return a.isPlaying(); })
      .value("playCount", [](const AudioSource& a) { return a.playCount(); })
      .value("time", [](const AudioSource& a) { return a.playbackTime(); })
      .value("effectiveVolume", [](const AudioSource& a) { return a.effectiveVolume(); })
      .value("lastOneShot", [](const AudioSource& a) {
        AudioClip* c = a.lastOneShot();
        return c ? c->name() : std::string();
      });
}

void AudioSource::play() {
  // An inactive source (a silenced vehicle's, under a deactivated parent) cannot play: it would
  // read as playing while nothing mixes it, and sound all at once when woken.
  if (!isActiveAndEnabled()) return;
  ++playCount_;
  time_ = 0;
  seek_ = true;
  // Content may leave the clip out (headless packs carry no sound files): a looping source
  // still plays, silently, so what the game set going can be read back.
  playing_ = clipLength() > 0 || loop;
  if (AudioClip* c = clip.get(); c && playing_) AudioMixer::of(engine()).noteStarted(c->name());
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0;
  oneShots_.clear();
}

void AudioSource::playOneShot(Ref<AudioClip> oneShot, float volumeScale) {
  ++playCount_;
  lastOneShot_ = oneShot;
  if (AudioClip* c = oneShot.get(); c && isActiveAndEnabled()) AudioMixer::of(engine()).noteStarted(c->name());
  if (AudioClip* c = oneShot.get(); c && c->length > 0)
    oneShots_.push_back({c->length, std::isfinite(volumeScale) ? clamp01(volumeScale) : 0.0f, oneShot, {}});
}

void AudioSource::setPlaybackTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  time_ = std::clamp(seconds, 0.0f, clipLength());
  seek_ = true;
}

float AudioSource::effectiveVolume() const {
  float v = clamp01(volume) * AudioMixer::of(engine()).masterVolume();
  return std::isfinite(v) ? v : 0.0f;
}

float AudioSource::clipLength() const {
  AudioClip* c = clip.get();
  return c && std::isfinite(c->length) ? std::max(0.0f, c->length) : 0.0f;
}

void AudioSource::onActivate() {
  AudioMixer::of(engine()).add(*this);
  if (playOnAwake) play();
}

void AudioSource::onDeactivate() {
  stop();
  if (auto* m = engine().services().find<AudioMixer>()) m->remove(*this);
}

void AudioSource::onFrame() {
  // Sound goes on through a paused game, as a device would play it: real time, not game time.
  float dt = time().unscaledDeltaTime();
  float rate = std::isfinite(pitch) ? std::max(0.0f, pitch) : 1.0f;
  float step = dt * rate;
  for (OneShot& s : oneShots_) s.left -= step;
  std::erase_if(oneShots_, [](const OneShot& s) { return s.left <= 0; });
  if (!playing_) return;
  float length = clipLength();
  if (length <= 0) {
    playing_ = loop;
    time_ = 0;
    return;
  }
  time_ += step;
  if (time_ < length) return;
  if (loop) {
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

}  // namespace snow
