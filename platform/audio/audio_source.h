#pragma once
// A sound emitter. It keeps the playback state that scripts and tests read; the engine's
// mixer (audio_mixer.h) turns the playing sources into sound, heard from the main camera.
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
  /// 0: heard the same everywhere (the user interface); 1: from where it is in the world.
  float spatialBlend = 0;
  /// m: full volume this close to the listener; beyond it the volume falls as minDistance / distance.
  float minDistance = 5;
  /// m: silent beyond this distance.
  float maxDistance = 300;

  /// Starts `clip` from the beginning (restarts it when already playing); does nothing while
  /// the source is inactive.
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
  /// What would reach the speaker before distance: volume × the engine's master volume, 0..1.
  float effectiveVolume() const;

  static void describe(ClassBuilder<AudioSource>& b);
  void onActivate() override;
  void onDeactivate() override;
  void onFrame() override;

 private:
  friend class AudioMixer;
  float clipLength() const;
  bool playing_ = false;
  float time_ = 0;
  int playCount_ = 0;
  /// What the mixer reads a sound from: a position in its samples and the gains it last used.
  struct Voice {
    double cursor = 0;  // samples into the clip
    float gainLeft = 0, gainRight = 0;
    bool ended = false;
    bool started = false;
  };
  Voice voice_;
  /// The main clip was started or moved: the mixer takes its position from time_.
  bool seek_ = true;
  struct OneShot {
    float left;    // s
    float volume;  // 0..1, the source's volume scale at the call
    Ref<AudioClip> clip;
    Voice voice;
  };
  std::vector<OneShot> oneShots_;
  Ref<AudioClip> lastOneShot_;
};

}  // namespace snow
