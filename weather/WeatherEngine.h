#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/render/height_fog.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/reflection_probe.h"

namespace snow {

class SnowOnCar;

/// Fades a reflection probe's intensity out and in around its re-renders, over 1 s of game time.
class ProbeWaker : public Component {
 public:
  Ref<ReflectionProbe> _probe;
  /// The probe's intensity, 0..1.
  float _lerper = 0;
  /// Fading out.
  bool sleep = false;
  void WakeMe();
  void SleepMe();
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<ProbeWaker>& b);
};

/// The map's weather: blends sky, fog, sun and height fog between clear and snow, then starts
/// the snowfall, sets the view distance and re-renders the probe. Settled weather costs nothing.
class WeatherEngine : public Component {
 public:
  Ref<Material> SkyBox;
  Ref<HeightFog> GlobalFog;
  Ref<ParticleSystem> SlowSnow, HeavySnow, HStorm, LStorm;
  Ref<Light> Sun;
  /// Blend units per second: a switch takes 1 / Speed s of game time.
  float Speed = 0.5f;
  /// m, the main camera's far clip while it snows.
  float MaxCamRange = 300;
  Ref<ReflectionProbe> _probe;
  Color ClearSky, SnowSky, ClearFog, SnowFog, ClearSun, SnowSun;
  /// 1/m.
  float ClearFogDensity = 0, SnowFogDensity = 0;
  float ClearGlobalFogDensity = 0, SnowGlobalFogDensity = 0;
  float ClearShadowStreght = 1, SnowShadowStreght = 0.3f;
  /// 0 clear look, 1 snow look (overshoots by one step at the end of a switch).
  float _Lerper = 0;
  /// The weather being moved to.
  bool _snowing = false;
  bool _heavy = false;
  std::vector<Ref<SnowOnCar>> _scar;

  void SwitchToSnow(bool heavy);
  void SwichToClear();
  void StartWithSnow(bool heavy);
  void StartWithClear();
  void wakeScafs();
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<WeatherEngine>& b);

  /// The far clip while clear, m.
  static constexpr float kClearCamRange = 2000;
  /// Heavy snow thickens the scene fog this many times.
  static constexpr float kHeavyFogFactor = 5;

 private:
  void apply(float t);
  void setLook(bool snow);
  void playSnowfall();
  void stopSnowfall();
  void probeMessage(bool wake);
  void startCover();
  void setFarClip(float m);
};

}  // namespace snow
