#pragma once
// A canvas's interface sounds: every button under it ticks when tapped, and the game sounds its
// confirmations and refusals through it, all on the canvas's own audio source (so the settings'
// volume scales them with everything else).
#include "platform/asset.h"
#include "platform/component_type.h"

namespace snow {

class UiSounds : public Component {
 public:
  /// Any button under this object, tapped while interactable.
  Ref<AudioClip> tap;
  /// Something done that costs or counts (a purchase).
  Ref<AudioClip> confirm;
  /// Something asked for that is not allowed (too few coins, no licence).
  Ref<AudioClip> refuse;
  /// 0..1 over the source's own volume.
  float volume = 1;

  void Tap() { play(tap); }
  void Confirm() { play(confirm); }
  void Refuse() { play(refuse); }

  /// The nearest UiSounds on `object` or above it, or nullptr.
  static UiSounds* above(const SceneObject& object);
  static void describe(ClassBuilder<UiSounds>& b);

 private:
  void play(const Ref<AudioClip>& clip);
};

}  // namespace snow
