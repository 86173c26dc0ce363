/*
 * Blends the scene between clear weather (0) and snow (1) with one position that drives sky, fog,
 * sun and height fog. The switch operations set the position to the old weather's end, put the
 * probe to sleep and enable the component; frames then move the position until it passes the other
 * end, where the component disables itself, re-renders the probe and wakes it. The start
 * operations set the look at once and leave only that finish to the frames. A missing reference is
 * logged, and just its part is skipped.
 */
#include "weather/WeatherEngine.h"

#include <string>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_environment.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "weather/ProbeWaker.h"
#include "weather/SnowSplashManage.h"

namespace snow {

namespace {

// Clamped because the position runs slightly past 0 and 1 before a switch ends.
float mix(float clear, float snow, float factor) { return clear + (snow - clear) * clamp01(factor); }

}  // namespace

void WeatherEngine::describe(ClassBuilder<WeatherEngine>& b) {
  b.field("SkyBox", &WeatherEngine::SkyBox, rule::required())
      .field("GlobalFog", &WeatherEngine::GlobalFog, rule::required())
      .field("SlowSnow", &WeatherEngine::SlowSnow, rule::required())
      .field("HeavySnow", &WeatherEngine::HeavySnow, rule::required())
      .field("HStorm", &WeatherEngine::HStorm, rule::required())
      .field("LStorm", &WeatherEngine::LStorm, rule::required())
      .field("Sun", &WeatherEngine::Sun, rule::required())
      .field("Speed", &WeatherEngine::Speed, rule::minimum(0))
      .field("MaxCamRange", &WeatherEngine::MaxCamRange, rule::minimum(0))
      .field("_probe", &WeatherEngine::_probe, rule::required())
      .field("ClearSky", &WeatherEngine::ClearSky)
      .field("SnowSky", &WeatherEngine::SnowSky)
      .field("ClearFog", &WeatherEngine::ClearFog)
      .field("SnowFog", &WeatherEngine::SnowFog)
      .field("ClearSun", &WeatherEngine::ClearSun)
      .field("SnowSun", &WeatherEngine::SnowSun)
      .field("ClearFogDensity", &WeatherEngine::ClearFogDensity, rule::minimum(0))
      .field("SnowFogDensity", &WeatherEngine::SnowFogDensity, rule::minimum(0))
      .field("ClearGlobalFogDensity", &WeatherEngine::ClearGlobalFogDensity, rule::range(0, 1))
      .field("SnowGlobalFogDensity", &WeatherEngine::SnowGlobalFogDensity, rule::range(0, 1))
      .field("ClearShadowStreght", &WeatherEngine::ClearShadowStreght, rule::range(0, 1))
      .field("SnowShadowStreght", &WeatherEngine::SnowShadowStreght, rule::range(0, 1))
      .field("_Lerper", &WeatherEngine::_Lerper)
      .field("_snowing", &WeatherEngine::_snowing)
      .field("_heavy", &WeatherEngine::_heavy)
      .field("_scar", &WeatherEngine::_scar)
      .operation("SwitchToSnow", &WeatherEngine::SwitchToSnow)
      .operation("SwichToClear", &WeatherEngine::SwichToClear)
      .operation("StartWithSnow", &WeatherEngine::StartWithSnow)
      .operation("StartWithClear", &WeatherEngine::StartWithClear)
      .operation("wakeScafs", &WeatherEngine::wakeScafs)
      .check([](const WeatherEngine& w, std::vector<FieldProblem>& problems) {
        // The fades reach the probe as messages to its object's components, so without a
        // ProbeWaker nothing there would answer them.
        if (const ReflectionProbe* p = w._probe.get(); p && !p->getComponent<ProbeWaker>())
          problems.push_back({"_probe", "the reflection probe's object has no ProbeWaker"});
      });
}

template <class T>
T* WeatherEngine::need(const Ref<T>& ref, const char* field) {
  if (T* t = ref.get()) return t;
  std::string where = sceneObject().path() + ": WeatherEngine." + field;
  // The path and field form the key, so a reference that stays unset is logged once and not on
  // every frame.
  log().errorOnce(where, where + ": not set; the weather leaves it alone");
  return nullptr;
}

RenderEnvironment* WeatherEngine::environment() {
  // Looked up on first use and kept; while none is found, each call searches again.
  if (!environment_) environment_ = Ref<RenderEnvironment>(scene().findFirst<RenderEnvironment>());
  return environment_.get();
}

void WeatherEngine::onFirstFrame() {
  // The scene search replaces anything the field held before.
  _scar.clear();
  for (SnowOnCar* s : scene().findAll<SnowOnCar>()) _scar.emplace_back(s);
}

// Only the vehicle's snow cover starts at once. Snowfall, far clip and the SnowOnCar meshes wait
// until the blend has ended in onFrame.
void WeatherEngine::SwitchToSnow(bool heavy) {
  startSnowCover();
  _heavy = heavy;
  sendToProbe("SleepMe");
  setFogMode(HeightFog::UpdateMode::Realtime);
  _Lerper = 0;
  _snowing = true;
  setEnabled(true);
}

void WeatherEngine::SwichToClear() {
  stopSnowfall();
  // playSnowfall switches this child on for heavy snow, so it is switched off here as well as
  // stopping the particles.
  if (ParticleSystem* storm = need(HStorm, "HStorm"); storm && storm->transform().childCount() > 0)
    storm->transform().child(0)->sceneObject().setActive(false);
  sendToProbe("SleepMe");
  // Towards clear the far clip changes at the start of the blend; towards snow it changes at the
  // end.
  setFarClip(kClearCamRange);
  setFogMode(HeightFog::UpdateMode::Realtime);
  _Lerper = 1;
  _snowing = false;
  setEnabled(true);
}

// With the position already at 1, the first frame with a positive step passes the end and the next
// one runs the finish, which plays the snowfall and wakes the covers again.
void WeatherEngine::StartWithSnow(bool heavy) {
  startSnowCover();
  _heavy = heavy;
  playSnowfall(heavy);
  wakeScafs();
  setClearOrSnowLook(true);
  _snowing = true;
  _Lerper = 1;
  setEnabled(true);
}

void WeatherEngine::StartWithClear() {
  setClearOrSnowLook(false);
  stopSnowfall();
  _snowing = false;
  // Position 0 still counts as under way in onFrame, so the finish runs there and re-renders the
  // probe for the clear look.
  _Lerper = 0;
  setEnabled(true);
}

void WeatherEngine::wakeScafs() {
  for (const Ref<SnowOnCar>& r : _scar)
    if (SnowOnCar* s = r.get()) {
      s->Snow = true;
      // A cover disables itself at its target, so setting the flag alone would not restart it. One
      // that is already full just goes off again.
      s->setEnabled(true);
    }
}

void WeatherEngine::onFrame() {
  // Speed is blend units a second: at 0.25 a switch takes about four seconds.
  float step = time().deltaTime() * Speed;
  if (_snowing) {
    if (_Lerper <= 1) {
      _Lerper += step;
      // Towards snow the probe also dims with the blend; towards clear that is left to the
      // "SleepMe" fade.
      if (ReflectionProbe* p = need(_probe, "_probe")) p->intensity = clamp01(1 - _Lerper);
    } else {
      finishSwitch();
      setFarClip(MaxCamRange);
      playSnowfall(_heavy);
      wakeScafs();
    }
  } else {
    if (_Lerper >= 0) _Lerper -= step;
    else finishSwitch();
  }
  // Also runs on the frame that finishes, since disabling the component does not leave this
  // method.
  apply(_Lerper);
  // The effect is evaluated once more when it goes back to on-load mode: after the last blend.
  if (!enabled()) setFogMode(HeightFog::UpdateMode::OnLoad);
}

void WeatherEngine::finishSwitch() {
  setEnabled(false);
  // The render sits between the two fades: "WakeMe" restarts the intensity at 0, so the new
  // reflection fades in from nothing.
  if (ReflectionProbe* p = need(_probe, "_probe")) p->renderProbe();
  sendToProbe("WakeMe");
}

void WeatherEngine::apply(float t) {
  // Colours run ahead of the other values: the sky's factor reaches 1 at t = 0.5 and the fog
  // colour's at t = 0.25, while sun and densities need the whole blend.
  if (Material* sky = need(SkyBox, "SkyBox")) sky->setColor(material_property::kTint, lerp(ClearSky, SnowSky, 2 * t));
  if (RenderEnvironment* env = environment()) {
    env->fogColor = lerp(ClearFog, SnowFog, 4 * t);
    // The heavy factor scales only the snow end, so the clear density is the same for both
    // strengths.
    env->fogDensity = mix(ClearFogDensity, _heavy ? kHeavyFogFactor * SnowFogDensity : SnowFogDensity, t);
  }
  if (Light* sun = need(Sun, "Sun")) {
    sun->color = lerp(ClearSun, SnowSun, t);
    sun->shadowStrength = mix(ClearShadowStreght, SnowShadowStreght, t);
  }
  if (HeightFog* fog = need(GlobalFog, "GlobalFog"))
    fog->intensity = mix(ClearGlobalFogDensity, SnowGlobalFogDensity, t);
}

// Sets the end values without the heavy factor or the shadow strength; the next frame's apply()
// adds both.
void WeatherEngine::setClearOrSnowLook(bool snow) {
  if (Material* sky = need(SkyBox, "SkyBox")) sky->setColor(material_property::kTint, snow ? SnowSky : ClearSky);
  if (RenderEnvironment* env = environment()) {
    env->fogColor = snow ? SnowFog : ClearFog;
    env->fogDensity = snow ? SnowFogDensity : ClearFogDensity;
  }
  if (Light* sun = need(Sun, "Sun")) sun->color = snow ? SnowSun : ClearSun;
  if (HeightFog* fog = need(GlobalFog, "GlobalFog"))
    fog->intensity = snow ? SnowGlobalFogDensity : ClearGlobalFogDensity;
}

void WeatherEngine::startSnowCover() {
  // The scene's one vehicle snow-cover manager; a scene without vehicles has none to start.
  if (SnowSplashManage* m = scene().findFirst<SnowSplashManage>()) m->startSnow();
}

void WeatherEngine::setFarClip(float m) {
  if (Camera* cam = Camera::main(scene())) cam->farClip = m;
}

void WeatherEngine::setFogMode(HeightFog::UpdateMode mode) {
  if (HeightFog* fog = need(GlobalFog, "GlobalFog")) fog->setUpdateMode(mode);
}

void WeatherEngine::playSnowfall(bool heavy) {
  if (heavy) {
    if (ParticleSystem* p = need(HeavySnow, "HeavySnow")) p->play();
    if (ParticleSystem* p = need(HStorm, "HStorm")) {
      p->play();
      // The child is optional: a storm without one just plays its particles.
      if (p->transform().childCount() > 0) p->transform().child(0)->sceneObject().setActive(true);
    }
  } else {
    if (ParticleSystem* p = need(SlowSnow, "SlowSnow")) p->play();
    if (ParticleSystem* p = need(LStorm, "LStorm")) p->play();
  }
}

// Stops all four systems without looking at `_heavy`, so it does not matter which strength was
// playing.
void WeatherEngine::stopSnowfall() {
  if (ParticleSystem* p = need(HeavySnow, "HeavySnow")) p->stop();
  if (ParticleSystem* p = need(HStorm, "HStorm")) p->stop();
  if (ParticleSystem* p = need(SlowSnow, "SlowSnow")) p->stop();
  if (ParticleSystem* p = need(LStorm, "LStorm")) p->stop();
}

void WeatherEngine::sendToProbe(const char* message) {
  ReflectionProbe* probe = need(_probe, "_probe");
  if (!probe) return;
  for (const auto& c : probe->sceneObject().components()) {
    // Matches by operation name on each live component, and passes over those that lack it or
    // declare it with parameters, as the call supplies none.
    const OperationInfo* op = c->isDestroyed() ? nullptr : c->type().operation(message);
    if (op && op->params.empty()) op->call(*c, {});
  }
}

}  // namespace snow
