#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/render/height_fog.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/reflection_probe.h"
#include "weather/ProbeWaker.h"
#include "weather/SnowOnCar.h"

namespace snow {

class RenderEnvironment;

/// A map's weather: blends sky tint, scene fog, sun and height fog between the clear and the
/// snow look over 1 / `Speed` seconds of game time, then starts the snowfall, sets the camera's
/// view distance and re-renders the reflection probe. Its per-frame step runs only during a switch.
class WeatherEngine : public Component {
 public:
  /// Sky material; its "_Tint" is driven.
  Ref<Material> SkyBox;
  /// The scene's height fog: intensity and update mode are driven.
  Ref<HeightFog> GlobalFog;
  Ref<ParticleSystem> SlowSnow;
  Ref<ParticleSystem> HeavySnow;
  /// Heavy drifting snow; its first child object is the extra heavy-storm object.
  Ref<ParticleSystem> HStorm;
  Ref<ParticleSystem> LStorm;
  /// The directional sun: colour and shadow strength are driven.
  Ref<Light> Sun;
  /// Blend units a second; a full switch takes 1 / Speed s of game time.
  float Speed = 0.5f;
  /// m, the main camera's far clip while it snows.
  float MaxCamRange = 300;
  /// The scene's reflection probe (it carries a ProbeWaker).
  Ref<ReflectionProbe> _probe;
  Color ClearSky{1, 1, 1, 1}, SnowSky{0.6f, 0.62f, 0.66f, 1};
  Color ClearFog{0.82f, 0.86f, 0.91f, 1}, SnowFog{0.7f, 0.72f, 0.75f, 1};
  Color ClearSun{1, 0.96f, 0.88f, 1}, SnowSun{0.55f, 0.57f, 0.6f, 1};
  /// 1/m, scene fog density.
  float ClearFogDensity = 0.002f, SnowFogDensity = 0.01f;
  /// Height-fog intensity, 0..1.
  float ClearGlobalFogDensity = 0, SnowGlobalFogDensity = 0.6f;
  /// Sun shadow strength, 0..1.
  float ClearShadowStreght = 1, SnowShadowStreght = 0.3f;
  /// Blend position: 0 clear look, 1 snow look; overshoots by one frame's step at the end of a switch.
  float _Lerper = 0;
  /// The weather being moved to (true: snow).
  bool _snowing = false;
  /// Heavy snow was asked for.
  bool _heavy = false;
  /// Every vehicle snow-cover piece present when the scene starts.
  std::vector<Ref<SnowOnCar>> _scar;

  /// m, the far clip while the weather clears.
  static constexpr float kClearCamRange = 2000;
  /// The fog density factor of heavy snow.
  static constexpr float kHeavyFogFactor = 5;

  /// Starts a gradual switch to snow (heavy: heavy snow and storm).
  void SwitchToSnow(bool heavy);
  /// Starts a gradual switch to clear weather.
  void SwichToClear();
  /// Puts the snow look in place at once; the per-frame step finishes the job within two frames.
  void StartWithSnow(bool heavy);
  /// Puts the clear look in place at once; the per-frame step finishes the job within two frames.
  void StartWithClear();
  /// Sets every snow-cover piece growing.
  void wakeScafs();

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<WeatherEngine>& b);

 private:
  /// Applies the blend at t (each value by its own factor, clamped).
  void apply(float t);
  void finishSwitch();
  void startSnowCover();
  void setFarClip(float m);
  void setFogMode(HeightFog::UpdateMode mode);
  void playSnowfall(bool heavy);
  void stopSnowfall();
  void setClearOrSnowLook(bool snow);
  /// Calls the operation `message` on every component of the probe's object that has it.
  void sendToProbe(const char* message);
  /// The referenced object, or nullptr after logging once that `field` is not set.
  template <class T>
  T* need(const Ref<T>& ref, const char* field);
  RenderEnvironment* environment();
  Ref<RenderEnvironment> environment_;
};

}  // namespace snow
