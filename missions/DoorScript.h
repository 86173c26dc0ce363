#pragma once
#include <vector>

#include "platform/asset.h"
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"

namespace snow {

class ToggleCarPlayer;

/// The driver's door: swings open in half a second and shut in a fifth, and tells the boarding
/// logic when the player may step out and that the player is back in.
class DoorScript : public Component {
 public:
  /// deg about the door's local vertical when open.
  float DoorAngle = 70;
  Ref<AudioSource> _ds;
  /// 0 plays when the door starts to open, 1 when it has shut.
  std::vector<Ref<AudioClip>> _clips;
  bool _open = false;
  /// The door's local Euler angles (deg); only y is animated.
  Vec3 _hinge;
  /// 0..1 open.
  float _lerper = 0;
  /// On the scene object named "GameEngine", found on the first frame.
  Ref<ToggleCarPlayer> _tcp;

  void ToggleDoor();

  static void describe(ClassBuilder<DoorScript>& b);
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void apply();
  void play(std::size_t clip);
};

}  // namespace snow
