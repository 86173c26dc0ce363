#pragma once
// The engine's mixer: every frame it mixes the playing audio sources of the scene (looping
// clips, one-shots, pitch, volume, the master volume, distance and side from the main camera)
// into stereo sound for an output, the sound device of the window front end. Without an
// output nobody hears it, so it only keeps each voice's place at a fixed rate; a test that
// wants to hear what a player would asks for the mix with hearHeadless and measures it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/services.h"

namespace snow {

struct AudioPcm;
class AudioSource;
class Engine;
class Scene;
class Transform;

/// Where mixed sound goes: a sound device. Called on the main thread only.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Hz of the stereo frames it takes.
  virtual int sampleRate() const = 0;
  /// Frames to mix now that `dt` s of real time have passed since the last mix.
  virtual int framesWanted(float dt) = 0;
  /// Takes `frames` interleaved stereo frames, -1..1.
  virtual void submit(const float* stereo, int frames) = 0;
};

/// An engine service: it mixes at frame step 10, after the after-frame moments (the camera has
/// followed its target), before rendering.
class AudioMixer : public Service {
 public:
  /// Hz when no output is attached.
  static constexpr int kHeadlessRate = 44100;

  explicit AudioMixer(Engine& engine) : engine_(engine) {}
  /// The engine's mixer, registered on first use.
  static AudioMixer& of(Engine& engine);
  void onAfterUpdates() override;

  /// Sources register while active (AudioSource does it).
  void add(AudioSource& source);
  void remove(AudioSource& source);
  /// The output to feed, or nullptr for none; the caller keeps it alive until it detaches.
  void setOutput(AudioOutput* output) { output_ = output; }
  AudioOutput* output() const { return output_; }
  /// The listener's volume over every source, 0 to 1 (the settings' volume).
  void setMasterVolume(float v) { masterVolume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
  float masterVolume() const { return masterVolume_; }
  /// Mix and measure without an output too (level, peak), as a player would hear it.
  void hearHeadless(bool on) { hearHeadless_ = on; }

  /// Mixes `dt` s of sound (or what the output asks for) heard from the main camera of
  /// `scene`; the frame's own call is onAfterUpdates.
  void mix(Scene& scene, float dt);

  /// Root mean square of the last frame's mix (both channels), 0..1.
  float level() const { return level_; }
  /// The same for one channel.
  float levelLeft() const { return levelLeft_; }
  float levelRight() const { return levelRight_; }
  /// Largest absolute sample of the last frame's mix.
  float peak() const { return peak_; }
  /// Stereo frames mixed since the engine started.
  std::int64_t framesMixed() const { return framesMixed_; }
  /// Sources registered now.
  int sourceCount() const { return static_cast<int>(sources_.size()); }

  /// Clips started (played or one-shot) by active sources since the last take, oldest first; at
  /// most kStartsKept, the oldest dropped. What a script or test checks a sound by.
  const std::vector<std::string>& started() const { return started_; }
  std::vector<std::string> takeStarted() { return std::exchange(started_, {}); }
  void noteStarted(const std::string& clip);
  static constexpr std::size_t kStartsKept = 64;

 private:
  struct Listener {
    bool present = false;
    Vec3 position, right;
  };
  /// Left and right gains of `source` as the listener hears it.
  void gains(const AudioSource& source, const Listener& listener, float& left, float& right) const;
  /// The main clip's sound while `s` plays it, its voice moved to a place asked for since.
  static const AudioPcm* playingClip(AudioSource& s);
  /// Moves every voice on by `frames` without making its sound.
  void skip(int frames);
  int rate() const;

  Engine& engine_;
  std::vector<Ref<AudioSource>> sources_;
  AudioOutput* output_ = nullptr;
  bool hearHeadless_ = false;
  float masterVolume_ = 1.0f;
  std::vector<float> buffer_;
  double carry_ = 0;  // frames owed to headless mixing
  float level_ = 0, levelLeft_ = 0, levelRight_ = 0, peak_ = 0;
  std::int64_t framesMixed_ = 0;
  std::vector<std::string> started_;
};

}  // namespace snow
