#pragma once
// A sound emitter. There is no sound device behind it yet (headless runs have none): it keeps
// the playback state so tests, scripts and a later front end can read what would be heard.
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"

namespace snow {

class AudioSource : public Component {
 public:
  Ref<AudioClip> clip;
  /// 0..1, before the master volume.
  float volume = 1;
  /// Playback rate: 1 as recorded, 2 an octave up.
  float pitch = 1;
  bool loop = false;
  /// Starts the clip each time the source becomes active.
  bool playOnAwake = true;

  /// Starts `clip` from the beginning (restarts it when already playing).
  void play();
  void stop();
  /// Plays `oneShot` once over whatever is playing; `volumeScale` multiplies the volume.
  void playOneShot(Ref<AudioClip> oneShot, float volumeScale = 1);
  /// The main clip is playing (one-shots do not count); a looping source without a clip plays silence.
  bool isPlaying() const { return playing_; }
  /// s into the main clip.
  float playbackTime() const { return time_; }
  void setPlaybackTime(float seconds);
  /// Starts of play() and playOneShot() since creation.
  int playCount() const { return playCount_; }
  /// One-shots still sounding.
  int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
  /// The clip of the latest one-shot, or nullptr (what a control just sounded).
  AudioClip* lastOneShot() const { return lastOneShot_.get(); }
  /// What would reach the speaker: volume × the engine's master volume, 0..1.
  float effectiveVolume() const;

  static void describe(ClassBuilder<AudioSource>& b);
  void onActivate() override;
  void onDeactivate() override;
  void onFrame() override;

 private:
  float clipLength() const;
  bool playing_ = false;
  float time_ = 0;
  int playCount_ = 0;
  struct OneShot {
    float left;    // s
    float volume;  // 0..1, the source's volume scale at the call
  };
  std::vector<OneShot> oneShots_;
  Ref<AudioClip> lastOneShot_;
};

}  // namespace snow
