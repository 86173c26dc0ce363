#pragma once
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"

namespace snow {

/// A swinging gate, opened and shut by the driving course.
class GateScript : public Component {
 public:
  Ref<AudioSource> _Audio;
  /// deg: the gate's local x angle open and shut.
  float openTarget = 90, CloseTarget = 0;
  /// Share of the full swing per second.
  float Speed = 0.5f;
  /// The gate's local Euler angles (deg); only x is animated.
  Vec3 _gateAngle;
  bool _opening = false;
  /// 0 shut .. 1 open.
  float _lerper = 0;
  /// The swinging part.
  Ref<Transform> Gate;

  void ToggleDoor(bool open);

  static void describe(ClassBuilder<GateScript>& b);
  void onCreate() override;
  void onFrame() override;
};

}  // namespace snow
