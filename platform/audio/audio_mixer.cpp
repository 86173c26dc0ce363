/*
 * Turns the registered audio sources into one block of interleaved stereo per frame.
 * onAfterUpdates passes the scene and the unscaled frame time to mix, which works out how many
 * frames are due. It then either adds up the active sources' clips and one-shots through gains and
 * render, or, with no output and no request to hear the mix, lets skip move the voices on
 * silently. Both paths work on the same voices kept in the sources, so render and advance must
 * agree on where a clip ends.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/wav.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/scene.h"

namespace snow {

namespace {

// A frame of many seconds (a debugger stop) mixes at most this much.
constexpr float kMaxMixSeconds = 0.5f;

float finite01(float v) { return std::isfinite(v) ? clamp01(v) : 0.0f; }

// Adds `clip` from `voice` into `out` (interleaved stereo) for `frames` frames, the gains
// moving from the voice's last ones to the new ones across the block so a change never clicks.
// False when a clip that does not loop has run out.
bool render(const AudioPcm& pcm, double& cursor, float& gl, float& gr, float toLeft, float toRight, float pitch,
            bool loop, int outRate, float* out, int frames) {
  const std::vector<float>& s = pcm.samples;
  const double size = static_cast<double>(s.size());
  if (s.empty()) return false;
  // Clip samples per output frame: a 22050 Hz clip at pitch 1 mixed at 44100 Hz moves on by 0.5,
  // so every second frame is read between two samples.
  double step = static_cast<double>(pitch) * pcm.sampleRate / outRate;
  // `frames` must be above 0; mix returns before any voice is read when it is not.
  float dl = (toLeft - gl) / static_cast<float>(frames), dr = (toRight - gr) / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) {
    if (cursor >= size) {
      if (!loop) {
        gl = toLeft;
        gr = toRight;
        return false;
      }
      // Keeps the distance run past the end, so looping does not shift the timing.
      cursor = std::fmod(cursor, size);
    }
    auto at = static_cast<std::size_t>(cursor);
    float frac = static_cast<float>(cursor - static_cast<double>(at));
    // A loop blends its last sample into its first, which hides the seam; otherwise the last
    // sample is held.
    std::size_t next = at + 1 < s.size() ? at + 1 : (loop ? 0 : at);
    float v = s[at] + (s[next] - s[at]) * frac;
    gl += dl;
    gr += dr;
    out[2 * i] += v * gl;
    out[2 * i + 1] += v * gr;
    cursor += step;
  }
  // Lands exactly on the targets, whatever rounding the added steps left.
  gl = toLeft;
  gr = toRight;
  return true;
}

// Where render() would leave `cursor` after `frames` frames, without the samples.
bool advance(const AudioPcm& pcm, double& cursor, float pitch, bool loop, int outRate, int frames) {
  const auto size = static_cast<double>(pcm.samples.size());
  if (size == 0) return false;
  const double step = static_cast<double>(pitch) * pcm.sampleRate / outRate;
  // render reads before it steps, so its last read is at frames - 1 steps. With 100 samples, the
  // cursor at 90 and a step of 1, 10 frames still fit and 11 end the clip.
  if (!loop && cursor + step * (frames - 1) >= size) return false;
  cursor += step * frames;
  if (loop && cursor >= size) cursor = std::fmod(cursor, size);
  return true;
}

// Never negative, so a cursor only moves forward; a pitch that is not finite plays as recorded.
float clampedPitch(const AudioSource& s) { return std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.0f, 8.0f) : 1.0f; }

}  // namespace

AudioMixer& AudioMixer::of(Engine& engine) {
  if (AudioMixer* m = engine.services().find<AudioMixer>()) return *m;
  return engine.services().add<AudioMixer>(engine);
}

void AudioMixer::onAfterUpdates() {
  if (engine_.hasScene()) mix(engine_.scene(), engine_.time().unscaledDeltaTime());
}

void AudioMixer::add(AudioSource& source) {
  for (const Ref<AudioSource>& r : sources_)
    if (r.get() == &source) return;
  sources_.emplace_back(&source);
}

void AudioMixer::noteStarted(const std::string& clip) {
  if (started_.size() >= kStartsKept) started_.erase(started_.begin());
  started_.push_back(clip);
}

void AudioMixer::remove(AudioSource& source) {
  // Entries whose source is already gone are dropped along the way.
  std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return r.get() == &source || !r.get(); });
}

// At least 1, because render and advance divide by it.
int AudioMixer::rate() const { return output_ ? std::max(1, output_->sampleRate()) : kHeadlessRate; }

const AudioPcm* AudioMixer::playingClip(AudioSource& s) {
  AudioClip* c = s.clip.get();
  const AudioPcm* pcm = c ? c->pcm.get() : nullptr;
  if (!s.playing_ || !pcm) return nullptr;
  // A seek waits until the source plays a clip with samples. It also revives a voice that had run
  // out: 0.5 s into a 22050 Hz clip puts the cursor at 11025.
  if (s.seek_) {
    s.voice_.cursor = static_cast<double>(s.time_) * pcm->sampleRate;
    s.voice_.ended = false;
    s.seek_ = false;
  }
  return pcm;
}

void AudioMixer::gains(const AudioSource& source, const Listener& listener, float& left, float& right) const {
  float volume = source.effectiveVolume();
  float blend = finite01(source.spatialBlend);
  float attenuation = 1, pan = 0;
  if (listener.present && blend > 0) {
    Vec3 to = source.transform().position() - listener.position;
    float d = to.length();
    // The floor of 0.01 also holds for `farthest`, so neither division below can be by zero.
    float nearest = std::isfinite(source.minDistance) ? std::max(0.01f, source.minDistance) : 1.0f;
    float farthest = std::isfinite(source.maxDistance) ? std::max(nearest, source.maxDistance) : 1e6f;
    if (std::isfinite(d)) {
      // With distances 5 and 300, a source 20 m away gets 0.25; at 285 m it gets 5 / 285, halved
      // by the fade.
      attenuation = d <= nearest ? 1.0f : nearest / d;
      // The last tenth of the range fades to nothing rather than stopping at a step.
      attenuation *= clamp01((farthest - d) / (0.1f * farthest));
      // Share of the direction that points to the listener's right; left out when the source is
      // practically at the listener and has no direction.
      if (d > 1e-3f) pan = std::clamp(dot(to, listener.right) / d, -1.0f, 1.0f);
    } else {
      attenuation = 0;
    }
  }
  // The blend mixes the plain volume with the distant one: blend 0.5 and attenuation 0.25 give
  // 0.625 of the volume.
  float g = volume * (1 - blend + blend * attenuation);
  // Constant power across the stereo field, both sides at full gain in the middle.
  float angle = (pan * blend + 1) * 0.25f * kPi;
  // Centred, both sides come to 1. Fully right, the angle is a quarter turn: left falls to 0 and
  // right is capped at 1.
  left = g * std::min(1.0f, std::sqrt(2.0f) * std::cos(angle));
  right = g * std::min(1.0f, std::sqrt(2.0f) * std::sin(angle));
  if (!std::isfinite(left) || !std::isfinite(right)) left = right = 0;
}

void AudioMixer::mix(Scene& scene, float dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  dt = std::min(dt, kMaxMixSeconds);
  int outRate = rate();
  int frames = 0;
  if (output_) {
    frames = std::clamp(output_->framesWanted(dt), 0, static_cast<int>(kMaxMixSeconds * static_cast<float>(outRate)));
  } else {
    // The fraction of a frame is kept for the next call: at 144 updates a second 306.25 frames are
    // due, so about every fourth mix makes 307.
    carry_ += static_cast<double>(dt) * outRate;
    frames = static_cast<int>(carry_);
    carry_ -= frames;
  }
  // Must come before the loops here and in skip, which dereference every entry unchecked.
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.get(); });
  level_ = levelLeft_ = levelRight_ = peak_ = 0;
  if (frames <= 0) return;
  if (!output_ && !hearHeadless_) {
    skip(frames);
    framesMixed_ += frames;
    return;
  }
  buffer_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);

  Listener listener;
  if (Camera* cam = Camera::main(scene)) {
    listener.present = true;
    listener.position = cam->transform().position();
    listener.right = cam->transform().right();
  }
  for (const Ref<AudioSource>& ref : sources_) {
    AudioSource& s = *ref.get();
    if (!s.isActiveAndEnabled()) continue;
    float gl = 0, gr = 0;
    gains(s, listener, gl, gr);
    float pitch = clampedPitch(s);
    const AudioPcm* pcm = playingClip(s);
    AudioSource::Voice& v = s.voice_;
    if (pcm) {
      if (!v.ended)
        v.ended =
            !render(*pcm, v.cursor, v.gainLeft, v.gainRight, gl, gr, pitch, s.loop, outRate, buffer_.data(), frames);
    } else {
      // Silent now: a later start fades in from nothing.
      v.gainLeft = v.gainRight = 0;
    }
    // One-shots share the source's gains and pitch but never loop. An ended one is only passed
    // over here; the source removes it from its list.
    for (AudioSource::OneShot& shot : s.oneShots_) {
      const AudioPcm* p = shot.clip.get() ? shot.clip->pcm.get() : nullptr;
      if (!p || shot.voice.ended) continue;
      if (!shot.voice.started) {
        // A one-shot's attack is part of its sound: it starts at full volume.
        shot.voice.started = true;
        shot.voice.gainLeft = gl * shot.volume;
        shot.voice.gainRight = gr * shot.volume;
      }
      shot.voice.ended = !render(*p, shot.voice.cursor, shot.voice.gainLeft, shot.voice.gainRight, gl * shot.volume,
                                 gr * shot.volume, pitch, false, outRate, buffer_.data(), frames);
    }
  }

  double sum[2] = {0, 0};
  for (std::size_t i = 0; i < buffer_.size(); ++i) {
    float& x = buffer_[i];
    // Clamped before measuring, so the levels and the peak describe what the output receives.
    x = std::clamp(x, -1.0f, 1.0f);
    sum[i & 1] += static_cast<double>(x) * x;
    peak_ = std::max(peak_, std::fabs(x));
  }
  auto f = static_cast<double>(frames);
  levelLeft_ = static_cast<float>(std::sqrt(sum[0] / f));
  levelRight_ = static_cast<float>(std::sqrt(sum[1] / f));
  level_ = static_cast<float>(std::sqrt((sum[0] + sum[1]) / (2 * f)));
  framesMixed_ += frames;
  if (output_) output_->submit(buffer_.data(), frames);
}

void AudioMixer::skip(int frames) {
  const int outRate = rate();
  for (const Ref<AudioSource>& ref : sources_) {
    AudioSource& s = *ref.get();
    if (!s.isActiveAndEnabled()) continue;
    const float pitch = clampedPitch(s);
    const AudioPcm* pcm = playingClip(s);
    AudioSource::Voice& v = s.voice_;
    if (pcm) {
      if (!v.ended) v.ended = !advance(*pcm, v.cursor, pitch, s.loop, outRate, frames);
    }
    v.gainLeft = v.gainRight = 0;  // heard later, it fades in
    for (AudioSource::OneShot& shot : s.oneShots_) {
      const AudioPcm* p = shot.clip.get() ? shot.clip->pcm.get() : nullptr;
      if (!p || shot.voice.ended) continue;
      // Marked as started with its gains still at zero, so a one-shot first met here fades in if
      // mixing begins midway, instead of jumping to full volume.
      shot.voice.started = true;
      shot.voice.ended = !advance(*p, shot.voice.cursor, pitch, false, outRate, frames);
    }
  }
}

}  // namespace snow
